/*
 * Builds the character panel: a character group whose fields, list, profession combo and GM box
 * mirror one CharacterRecord, and a registration group for new accounts. Each character handler
 * first copies the controls into m_record through readControls, and stops when a field's text
 * cannot be read. It then passes a function declared in Character.h to runOnRecord. runOnRecord
 * runs that function off screen on a copy of the record; when it answers, the copy replaces
 * m_record and every control is redrawn before any message is shown. The give buttons change the
 * record without the database, and registration reads only its own three fields.
 */
#include "accounts/CharacterPanel.h"

#include "accounts/Character.h"
#include "accounts/Registration.h"
#include "core/CodeTable.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The two search fields sit with their buttons above the values; the fields without a label hold ids
// that only a search or the profession combo sets.
bool isSearchField(const FormField& field) {
    return field.objectName == "AccountSearchField" || field.objectName == "CharacterNameField";
}

// The order matters: give(0, true) reads field 0 as the bonus amount and give(1, false) reads
// field 1, and the two give buttons sit in rows 0 and 1 beside them.
std::vector<FormField> giveFields() {
    return {{gbk("给赠魔石:"), "GiveBonusEmoneyField"}, {gbk("给魔石:"), "GiveEmoneyField"}};
}
// The order must match registerClicked, which builds RegistrationFields from texts 0, 1 and 2 as
// account, password and super code.
std::vector<FormField> registrationFields() {
    return {{gbk("账号:"), "RegisterAccountField"},
            {gbk("密码:"), "RegisterPasswordField"},
            {gbk("超级码:"), "RegisterSuperCodeField"}};
}

// The owner becomes the Qt parent and deletes the button with it; the object name lets the button
// be found by name.
QPushButton* button(const char* caption, const char* objectName, QWidget* owner) {
    auto* b = new QPushButton(ui(caption), owner);
    b->setObjectName(objectName);
    return b;
}

} // namespace

// showRecord must come last: it writes into the fields, list, combo and GM box that the two
// builders create, here from a default record.
CharacterPanel::CharacterPanel(PanelContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName("CharacterPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildCharacterGroup());
    layout->addWidget(buildRegistrationGroup());
    layout->addStretch(1);
    showRecord();
}

QWidget* CharacterPanel::buildCharacterGroup() {
    auto* group = new QGroupBox(ui("人物修改"), this);
    group->setObjectName("CharacterGroup");
    auto* rows = new QVBoxLayout(group);

    // The field table of the logic decides what goes where: the search fields with their buttons on
    // top, then the values four to a row, the two id fields beside the controls that set them.
    m_fields = std::make_unique<FormBinder>(group, characterFields(), m_context.prompter());
    // A field goes into at most one order; the unlabelled id fields go into neither and are placed
    // by idField beside the control that sets them.
    std::vector<int> searchOrder, valueOrder;
    for (std::size_t i = 0; i < m_fields->size(); ++i) {
        const FormField& field = m_fields->field(i);
        if (isSearchField(field))
            searchOrder.push_back(static_cast<int>(i));
        else if (!field.label.empty())
            valueOrder.push_back(static_cast<int>(i));
    }
    // indexOf gives the field's position in the binder by object name, which control() then takes
    // as an index.
    auto idField = [this](const char* objectName, const char* tip) {
        QWidget* edit = m_fields->control(static_cast<std::size_t>(m_fields->indexOf(objectName)));
        edit->setToolTip(ui(tip));
        edit->setMaximumWidth(80);
        return edit;
    };

    auto* top = new QHBoxLayout();
    auto* search = new QGridLayout();
    // One field per row puts the account search in row 0 and the name search in row 1, so each
    // lines up with its button in column 2; column 1, stretched below, holds the edits.
    m_fields->layOut(search, searchOrder, 1);
    auto* byAccount = button("查询", "QueryByAccountButton", group);
    auto* byName = button("查询", "QueryByNameButton", group);
    search->addWidget(byAccount, 0, 2);
    search->addWidget(byName, 1, 2);
    search->addWidget(idField("AccountIdField", "账号ID"), 0, 3);
    search->setColumnStretch(1, 1);
    top->addLayout(search, 1);
    auto* listLabel = new QLabel(ui("小号："), group);
    m_characterList = new ListView("CharacterList", {ui("角色")}, group);
    m_characterList->header()->setStretchLastSection(true);
    m_characterList->setFixedSize(180, 64);
    listLabel->setBuddy(m_characterList);
    m_context.registerList(m_characterList, {std::nullopt, true, false});
    top->addWidget(listLabel, 0, Qt::AlignTop | Qt::AlignRight);
    top->addWidget(m_characterList);
    rows->addLayout(top);

    auto* values = new QGridLayout();
    // Four fields to a row lay out as label and control pairs, so the controls fall in columns 1,
    // 3, 5 and 7, the columns stretched next.
    m_fields->layOut(values, valueOrder, 4);
    for (int column : {1, 3, 5, 7}) values->setColumnStretch(column, 1);
    rows->addLayout(values);

    auto* bottom = new QHBoxLayout();
    auto* character = new QGridLayout();
    auto* professionLabel = new QLabel(ui("职业:"), group);
    m_professionCombo = new QComboBox(group);
    m_professionCombo->setObjectName("ProfessionCombo");
    // The combo holds the profession labels only; showProfession finds the record's profession
    // among them by its text.
    for (const auto& choice : characterProfessions().choices()) m_professionCombo->addItem(toQ(choice.label));
    professionLabel->setBuddy(m_professionCombo);
    m_gmBox = new QCheckBox(ui("GM"), group);
    m_gmBox->setObjectName("GmCheckBox");
    auto* modify = button("修改角色数据", "ModifyCharacterButton", group);
    character->addWidget(professionLabel, 0, 0, Qt::AlignRight);
    character->addWidget(m_professionCombo, 0, 1);
    character->addWidget(idField("ProfessionCodeField", "职业代码"), 0, 2);
    character->addWidget(m_gmBox, 0, 3);
    character->addWidget(modify, 1, 1, 1, 3);
    bottom->addLayout(character);
    bottom->addStretch(1);

    auto* gives = new QGridLayout();
    m_gives = std::make_unique<FormBinder>(group, giveFields(), m_context.prompter());
    m_gives->layOut(gives, {}, 1);
    auto* giveBonus = button("给赠魔石", "GiveBonusEmoneyButton", group);
    auto* giveEmoney = button("给予魔石", "GiveEmoneyButton", group);
    gives->addWidget(giveBonus, 0, 2);
    gives->addWidget(giveEmoney, 1, 2);
    bottom->addLayout(gives);
    rows->addLayout(bottom);

    connect(byAccount, &QPushButton::clicked, this, &CharacterPanel::queryByAccount);
    connect(byName, &QPushButton::clicked, this, &CharacterPanel::queryByName);
    connect(modify, &QPushButton::clicked, this, &CharacterPanel::modify);
    // clicked and activated come from the operator only, never from showing a record.
    connect(m_gmBox, &QCheckBox::clicked, this, &CharacterPanel::gmClicked);
    connect(m_professionCombo, &QComboBox::textActivated, this, &CharacterPanel::professionChosen);
    connect(giveBonus, &QPushButton::clicked, this, [this] { give(0, true); });
    connect(giveEmoney, &QPushButton::clicked, this, [this] { give(1, false); });
    return group;
}

QWidget* CharacterPanel::buildRegistrationGroup() {
    auto* group = new QGroupBox(ui("注册账号"), this);
    group->setObjectName("RegistrationGroup");
    auto* grid = new QGridLayout(group);
    m_registration = std::make_unique<FormBinder>(group, registrationFields(), m_context.prompter());
    m_registration->layOut(grid, {}, 3);
    auto* add = button("添加", "RegisterButton", group);
    grid->addWidget(add, 0, 6);
    for (int column : {1, 3, 5}) grid->setColumnStretch(column, 1);
    connect(add, &QPushButton::clicked, this, &CharacterPanel::registerClicked);
    return group;
}

// All texts are fetched before any member is written, so when one cannot be read m_record keeps
// every earlier value. characterFieldMembers lists the record members in the same order as the
// binder's fields.
bool CharacterPanel::readControls() {
    auto texts = m_fields->texts();
    if (!texts) return false;
    const auto& members = characterFieldMembers();
    for (std::size_t i = 0; i < members.size(); ++i) m_record.*(members[i]) = std::move((*texts)[i]);
    // A combo text that cannot be converted keeps the profession already on record.
    m_record.professionName = fromQ(m_professionCombo->currentText()).value_or(m_record.professionName);
    m_record.gm = m_gmBox->isChecked();
    return true;
}

// The inverse of readControls; the whole list is rebuilt from record.characterList, so names from
// an earlier search never remain.
void CharacterPanel::showRecord() {
    const auto& members = characterFieldMembers();
    for (std::size_t i = 0; i < members.size(); ++i) m_fields->setText(i, m_record.*(members[i]));
    m_characterList->clear();
    for (const auto& name : m_record.characterList) m_characterList->append({name});
    showProfession();
    m_gmBox->setChecked(m_record.gm);
}

void CharacterPanel::showProfession() {
    // No profession (nobody found) empties the combo; a name the combo does not hold leaves it as it was.
    if (m_record.professionName.empty()) {
        m_professionCombo->setCurrentIndex(-1);
        return;
    }
    const int item = m_professionCombo->findText(toQ(m_record.professionName));
    if (item >= 0) m_professionCombo->setCurrentIndex(item);
}

// The record is shown first, so the message appears over controls that already hold the
// operation's result.
void CharacterPanel::finish(const std::optional<Message>& message) {
    showRecord();
    if (message) show(*message);
}

void CharacterPanel::show(const Message& message) { m_context.prompter().tell(message); }

// The work function gets only copies of the record, session and settings. m_record changes only in
// the second function, so edits made in the controls while the work runs are overwritten when the
// answer comes back.
void CharacterPanel::runOnRecord(RecordOperation operation) {
    // The operation works on a copy of the record; the copy it leaves comes back in its place.
    struct Answer {
        CharacterRecord record;
        CharacterOutcome outcome;
    };
    runOffScreen(
        m_context.workers(), this, "character",
        [operation = std::move(operation), record = m_record, session = m_context.session(),
         settings = m_context.connectionSettings()]() mutable {
            CharacterOutcome outcome = operation(*session, settings, record);
            return Answer{std::move(record), std::move(outcome)};
        },
        [this](Answer answer) {
            m_record = std::move(answer.record);
            finish(answer.outcome.message);
        });
}

void CharacterPanel::queryByAccount() {
    // The record must hold the current texts before the guard looks at the account field.
    if (!readControls()) return;
    // An empty account field is reported before the connection is asked for.
    if (accountSearchNeedsGuard(m_record) && !m_context.requireConnection()) return;
    runOnRecord(queryCharacterByAccount);
}

void CharacterPanel::queryByName() {
    if (!readControls()) return;
    runOnRecord(queryCharacterByName);
}

void CharacterPanel::modify() {
    if (!readControls()) return;
    runOnRecord(modifyCharacter);
}

// clicked has already toggled the box; when the controls cannot be read nothing is stored, so the
// box goes back. setChecked does not emit clicked, so this does not call gmClicked again.
void CharacterPanel::gmClicked(bool checked) {
    if (!readControls()) {
        m_gmBox->setChecked(!checked);
        return;
    }
    runOnRecord([checked](DatabaseSession& session, const ConnectionSettings& settings, CharacterRecord& record) {
        return setGmFlag(session, settings, record, checked);
    });
}

void CharacterPanel::professionChosen(const QString& text) {
    if (!readControls()) {
        showProfession(); // nothing was stored: back to the profession on record
        return;
    }
    // A text that cannot be converted becomes empty, which setProfession does not find among the
    // names, so the profession code field keeps its value.
    runOnRecord([chosen = fromQ(text).value_or(std::string())](
                    DatabaseSession& session, const ConnectionSettings& settings, CharacterRecord& record) {
        return setProfession(session, settings, record, chosen);
    });
}

// Works on m_record in place without the database, so nothing runs off screen. The amount only
// replaces the value on screen until Modify writes it.
void CharacterPanel::give(std::size_t amountField, bool bonus) {
    if (!readControls()) return;
    auto amount = m_gives->text(amountField);
    if (!amount) return;
    auto outcome = bonus ? giveBonusEmoney(m_record, *amount) : giveEmoney(m_record, *amount);
    finish(outcome.message);
}

void CharacterPanel::registerClicked() {
    // Registration does not read or change m_record; it checks its own three fields before asking
    // for a connection, so a bad field is reported even when offline.
    auto texts = m_registration->texts();
    if (!texts) return;
    const RegistrationFields fields{(*texts)[0], (*texts)[1], (*texts)[2]};
    if (auto problem = checkRegistrationFields(fields)) {
        show(*problem);
        return;
    }
    if (!m_context.requireConnection()) return;
    // The settings file goes with the work because registerAccount needs it; the answer only shows
    // its message.
    runOffScreen(
        m_context.workers(), this, "register",
        [session = m_context.session(), settings = m_context.connectionSettings(), file = m_context.settingsFile(),
         fields] { return registerAccount(*session, settings, file, fields); },
        [this](const RegistrationOutcome& outcome) { show(outcome.message); });
}

} // namespace orvane

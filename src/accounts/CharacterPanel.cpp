#include "accounts/CharacterPanel.h"

#include "accounts/Character.h"
#include "accounts/Registration.h"
#include "ui/AppState.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/MainWindow.h"
#include "ui/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace orvane {

namespace {

// The two search fields sit with their buttons above the values; the fields without a label hold ids
// that only a search or the profession combo sets.
bool isSearchField(const CharacterFieldInfo& field) {
    return std::strcmp(field.objectName, "AccountSearchField") == 0 ||
           std::strcmp(field.objectName, "CharacterNameField") == 0;
}

// Values that are shown but never written back: typing into them would suggest otherwise.
bool isShownOnly(const CharacterFieldInfo& field) {
    return field.label[0] == '\0' || std::strcmp(field.objectName, "LoginIpField") == 0 ||
           std::strcmp(field.objectName, "LifeField") == 0;
}

const FieldSpec kGiveFields[] = {{"给赠魔石:", "GiveBonusEmoneyField"}, {"给魔石:", "GiveEmoneyField"}};
const FieldSpec kRegistrationFields[] = {
    {"账号:", "RegisterAccountField"}, {"密码:", "RegisterPasswordField"}, {"超级码:", "RegisterSuperCodeField"}};

MessageIcon iconOf(AccountMessage::Icon icon) {
    switch (icon) {
    case AccountMessage::Icon::Information: return MessageIcon::Information;
    case AccountMessage::Icon::Error: return MessageIcon::Error;
    case AccountMessage::Icon::None: break;
    }
    return MessageIcon::None;
}

// A field the operator reads but does not type into, drawn on the panel's own background so that it
// does not look like one that gets written back.
void makeShownOnly(QLineEdit* edit) {
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

QPushButton* button(const char* caption, const char* objectName, QWidget* owner) {
    auto* b = new QPushButton(ui(caption), owner);
    b->setObjectName(objectName);
    return b;
}

} // namespace

CharacterPanel::CharacterPanel(MainWindow& window, QWidget* parent) : QWidget(parent), m_window(window) {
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
    std::vector<FieldSpec> searchSpecs, valueSpecs;
    std::vector<const CharacterFieldInfo*> searchInfos, valueInfos, idInfos;
    for (const auto& field : characterFields()) {
        if (isSearchField(field)) {
            searchSpecs.push_back({field.label, field.objectName});
            searchInfos.push_back(&field);
        } else if (field.label[0] != '\0') {
            valueSpecs.push_back({field.label, field.objectName});
            valueInfos.push_back(&field);
        } else {
            idInfos.push_back(&field);
        }
    }
    auto bind = [this](const std::vector<QLineEdit*>& edits, const std::vector<const CharacterFieldInfo*>& infos) {
        for (std::size_t i = 0; i < edits.size(); ++i) {
            if (isShownOnly(*infos[i])) makeShownOnly(edits[i]);
            m_fields.emplace_back(edits[i], infos[i]->member);
        }
    };
    auto idField = [this, group, &idInfos](const char* objectName, const char* tip) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(objectName);
        edit->setToolTip(ui(tip));
        makeShownOnly(edit);
        edit->setMaximumWidth(80);
        for (const auto* info : idInfos)
            if (std::strcmp(info->objectName, objectName) == 0) m_fields.emplace_back(edit, info->member);
        return edit;
    };

    auto* top = new QHBoxLayout();
    auto* search = new QGridLayout();
    bind(addFieldGrid(group, search, searchSpecs, 1), searchInfos);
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
    top->addWidget(listLabel, 0, Qt::AlignTop | Qt::AlignRight);
    top->addWidget(m_characterList);
    rows->addLayout(top);

    auto* values = new QGridLayout();
    bind(addFieldGrid(group, values, valueSpecs, 4), valueInfos);
    for (int column : {1, 3, 5, 7}) values->setColumnStretch(column, 1);
    rows->addLayout(values);

    auto* bottom = new QHBoxLayout();
    auto* character = new QGridLayout();
    auto* professionLabel = new QLabel(ui("职业:"), group);
    m_professionCombo = new QComboBox(group);
    m_professionCombo->setObjectName("ProfessionCombo");
    for (const auto& name : professionNames()) m_professionCombo->addItem(toQ(name));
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
    auto giveEdits = addFieldGrid(group, gives, kGiveFields, 1);
    m_giveBonusEmoney = giveEdits[0];
    m_giveEmoney = giveEdits[1];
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
    connect(giveBonus, &QPushButton::clicked, this, [this] { give(m_giveBonusEmoney, true); });
    connect(giveEmoney, &QPushButton::clicked, this, [this] { give(m_giveEmoney, false); });
    return group;
}

QWidget* CharacterPanel::buildRegistrationGroup() {
    auto* group = new QGroupBox(ui("注册账号"), this);
    group->setObjectName("RegistrationGroup");
    auto* grid = new QGridLayout(group);
    m_registration = addFieldGrid(group, grid, kRegistrationFields, 3);
    auto* add = button("添加", "RegisterButton", group);
    grid->addWidget(add, 0, 6);
    for (int column : {1, 3, 5}) grid->setColumnStretch(column, 1);
    connect(add, &QPushButton::clicked, this, &CharacterPanel::registerClicked);
    return group;
}

bool CharacterPanel::readControls() {
    std::vector<QLineEdit*> edits;
    for (const auto& [edit, member] : m_fields) edits.push_back(edit);
    auto texts = readGbkFields(edits, m_window.prompter());
    if (!texts) return false;
    for (std::size_t i = 0; i < m_fields.size(); ++i) m_record.*(m_fields[i].second) = std::move((*texts)[i]);
    m_record.professionName = fromQ(m_professionCombo->currentText()).value_or(m_record.professionName);
    m_record.gm = m_gmBox->isChecked();
    return true;
}

void CharacterPanel::showRecord() {
    for (const auto& [edit, member] : m_fields) setGbkText(edit, m_record.*member);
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

void CharacterPanel::finish(const std::optional<AccountMessage>& message) {
    showRecord();
    if (message) show(*message);
}

void CharacterPanel::show(const AccountMessage& message) {
    m_window.prompter().message(message.text, message.caption, iconOf(message.icon));
}

void CharacterPanel::queryByAccount() {
    if (!readControls()) return;
    // An empty account field is reported before the connection is asked for.
    if (accountSearchNeedsGuard(m_record) && !m_window.requireConnection()) return;
    auto outcome = queryCharacterByAccount(*m_window.state().session, m_window.connectionSettings(), m_record);
    finish(outcome.message);
}

void CharacterPanel::queryByName() {
    if (!readControls()) return;
    auto outcome = queryCharacterByName(*m_window.state().session, m_window.connectionSettings(), m_record);
    finish(outcome.message);
}

void CharacterPanel::modify() {
    if (!readControls()) return;
    auto outcome = modifyCharacter(*m_window.state().session, m_window.connectionSettings(), m_record);
    finish(outcome.message);
}

void CharacterPanel::gmClicked(bool checked) {
    if (!readControls()) {
        m_gmBox->setChecked(!checked);
        return;
    }
    auto outcome = setGmFlag(*m_window.state().session, m_window.connectionSettings(), m_record, checked);
    finish(outcome.message);
}

void CharacterPanel::professionChosen(const QString& text) {
    if (!readControls()) {
        showProfession(); // nothing was stored: back to the profession on record
        return;
    }
    auto outcome = setProfession(*m_window.state().session, m_window.connectionSettings(), m_record,
                                 fromQ(text).value_or(std::string()));
    finish(outcome.message);
}

void CharacterPanel::give(QLineEdit* amountField, bool bonus) {
    if (!readControls()) return;
    auto amount = readGbkFields({amountField}, m_window.prompter());
    if (!amount) return;
    auto outcome = bonus ? giveBonusEmoney(m_record, amount->front()) : giveEmoney(m_record, amount->front());
    finish(outcome.message);
}

void CharacterPanel::registerClicked() {
    auto texts = readGbkFields(m_registration, m_window.prompter());
    if (!texts) return;
    const RegistrationFields fields{(*texts)[0], (*texts)[1], (*texts)[2]};
    if (auto problem = checkRegistrationFields(fields)) {
        show(*problem);
        return;
    }
    if (!m_window.requireConnection()) return;
    auto outcome = registerAccount(*m_window.state().session, m_window.connectionSettings(),
                                   m_window.state().settingsFile(), fields);
    show(outcome.message);
}

void installCharacterPanel(MainWindow& window) { window.setPanel(0, new CharacterPanel(window)); }

} // namespace orvane

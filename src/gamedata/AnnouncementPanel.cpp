/*
 * Builds the announcement page: two read-only groups of seven fields for the new and old chains, a
 * read button in the old group, and an EditorPanel for server tips driven by tipTable().
 * readAnnouncements does the database work off the screen, and show() then writes every text into
 * both groups. A failed read is reported with the tip table's load-failed message.
 */
#include "gamedata/AnnouncementPanel.h"

#include "core/Gbk.h"
#include "gamedata/EditorPanel.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"
#include "ui/Workers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

const char* const kOrdinals[kAnnouncementFields] = {"一", "二", "三", "四", "五", "六", "七"};

// 公告一: … 公告七:, shown only: nothing on this page writes an announcement.
std::vector<FormField> announcementFields(const char* prefix) {
    // Field names are the prefix, the 1-based number and "Field": the third new field is
    // "NewAnnouncement3Field".
    std::vector<FormField> fields;
    for (int i = 0; i < kAnnouncementFields; ++i)
        fields.push_back({gbk((std::string("公告") + kOrdinals[i] + ":").c_str()),
                          prefix + std::to_string(i + 1) + "Field", -1, FieldKind::ReadOnly});
    return fields;
}

QGroupBox* announcementGroup(const char* title, const char* objectName, std::unique_ptr<FormBinder>& fields,
                             const char* prefix, Prompter& prompter, QWidget* parent) {
    auto* group = new QGroupBox(ui(title), parent);
    group->setObjectName(objectName);
    auto* grid = new QGridLayout(group);
    fields = std::make_unique<FormBinder>(group, announcementFields(prefix), prompter);
    fields->layOut(grid, {}, 1);
    // Column 1 takes the spare width of the group.
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

AnnouncementPanel::AnnouncementPanel(PanelContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName("AnnouncementPanel");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    auto* groups = new QHBoxLayout();
    groups->addWidget(
        announcementGroup("新公告", "NewAnnouncementGroup", m_fresh, "NewAnnouncement", context.prompter(), this), 1);
    QGroupBox* old =
        announcementGroup("旧公告", "OldAnnouncementGroup", m_old, "OldAnnouncement", context.prompter(), this);
    // The button sits in the old group's grid under the seven field rows (row
    // kAnnouncementFields), column 1. The cast relies on the group's layout being the QGridLayout
    // that announcementGroup made.
    m_read = pushButton("读 取", "AnnouncementReadButton", old);
    static_cast<QGridLayout*>(old->layout())->addWidget(m_read, kAnnouncementFields, 1, Qt::AlignRight);
    groups->addWidget(old, 1);
    outer->addLayout(groups);

    m_tips = new EditorPanel(context, tipTable(), this);
    m_tips->setObjectName("TipEditor");
    // The tip text is the one column shown: it takes the list's whole width.
    m_tips->list()->header()->setStretchLastSection(true);
    outer->addWidget(m_tips, 1);

    connect(m_read, &QPushButton::clicked, this, &AnnouncementPanel::readAnnouncements);
}

AnnouncementPanel::~AnnouncementPanel() = default;

void AnnouncementPanel::readAnnouncements() {
    // Nothing is started when requireConnection answers false.
    if (!m_context.requireConnection()) return;
    runOffScreen(
        m_context.workers(), this, "read",
        [starts = m_starts, session = m_context.session(), settings = m_context.connectionSettings()] {
            return orvane::readAnnouncements(*session, settings, starts);
        },
        [this](const Announcements& read) { show(read); });
}

void AnnouncementPanel::show(const Announcements& read) {
    // Every slot of both groups is overwritten with this read's value, so no text from an earlier
    // read remains.
    for (std::size_t i = 0; i < kAnnouncementFields; ++i) {
        m_fresh->setText(i, read.fresh[i]);
        m_old->setText(i, read.old[i]);
    }
    // Empty fields would read as announcements nobody set.
    if (!read.statementOk && tipTable().messages.loadFailed) m_context.prompter().tell(*tipTable().messages.loadFailed);
}

} // namespace orvane

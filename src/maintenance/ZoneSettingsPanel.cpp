/*
 * Builds the page: four zone groups, each with ACC and MSG folder fields and a browse button per
 * field, and a settings group with the ten kZoneFields fields, four read buttons and the address
 * lookup button. A read button calls readZone, which takes that zone's folder texts and the
 * current field texts, passes them to readZoneSettings, and writes the result back into every
 * field. PublicAddressLookup runs the echo-page request. On success it fills the first field, and
 * on failure it reports the reason through the prompter. The constructor creates all binders
 * before any button or lookup signal can reach them.
 */
#include "maintenance/ZoneSettingsPanel.h"

#include "core/Gbk.h"
#include "maintenance/PublicAddress.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Indexed by zone minus one. The names go into group titles and read button captions.
const char* const kZoneNames[kZoneCount] = {"一区", "二区", "三区", "四区"};

// For example, zoneObjectName(2, "ReadButton") gives "Zone2ReadButton".
std::string zoneObjectName(int zone, const char* what) { return "Zone" + std::to_string(zone) + what; }

} // namespace

// m_lookup is a child of the panel, so Qt deletes it together with the panel.
ZoneSettingsPanel::ZoneSettingsPanel(PanelContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_lookup(new PublicAddressLookup(this)) {
    setObjectName("ZoneSettingsPanel");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* zones = new QVBoxLayout();
    for (int zone = 1; zone <= kZoneCount; ++zone) zones->addWidget(buildZoneGroup(zone));
    zones->addStretch(1);
    layout->addLayout(zones, 1);

    auto* right = new QVBoxLayout();
    right->addWidget(buildSettingsGroup());
    // Kept for the team battle settings the servers may grow; nothing is read into it yet.
    auto* battle = new QGroupBox(ui("团战设置"), this);
    battle->setObjectName("TeamBattleGroup");
    right->addWidget(battle, 1);
    layout->addLayout(right, 1);

    // Index 0 is ServerIpField only because it comes first in kZoneFields. m_settings already
    // exists here because buildSettingsGroup ran above.
    connect(m_lookup, &PublicAddressLookup::found, this,
            [this](const std::string& address) { m_settings->setText(0, address); });
    connect(m_lookup, &PublicAddressLookup::failed, this, [this](const std::string& message) {
        m_context.prompter().message(message, gbk("工具提示"), MessageIcon::Error);
    });
}

// The destructor is defined here, where FormBinder is a complete type, so the unique_ptr members
// can destroy it. The header only declares FormBinder.
ZoneSettingsPanel::~ZoneSettingsPanel() = default;

QWidget* ZoneSettingsPanel::buildZoneGroup(int zone) {
    // Zones 1 to 4 map to slots 0 to 3 of m_zones and kZoneNames.
    const std::size_t slot = static_cast<std::size_t>(zone - 1);
    auto* group = new QGroupBox(ui(kZoneNames[slot]) + ui("服务端设置"), this);
    group->setObjectName(QString::fromStdString(zoneObjectName(zone, "Group")));
    const ZoneDirectories defaults = defaultZoneDirectories(zone);
    m_zones[slot] =
        std::make_unique<FormBinder>(group,
                                     std::vector<FormField>{{gbk("ACC目录:"), zoneObjectName(zone, "AccDirField")},
                                                            {gbk("MSG目录:"), zoneObjectName(zone, "MsgDirField")}},
                                     m_context.prompter());
    FormBinder& fields = *m_zones[slot];
    // Zone 1 starts with its install folders and the other zones start empty.
    fields.show({defaults.acc, defaults.msg});

    auto* grid = new QGridLayout(group);
    // With one pair per row from row 0, the ACC field sits on row 0 and the MSG field on row 1.
    // Each browse button goes on the same row as its field.
    fields.layOut(grid, {}, 1);
    grid->setColumnStretch(1, 1);
    const char* titles[] = {"OrvaneACC目录", "OrvaneMSG目录"};
    const char* names[] = {"AccBrowseButton", "MsgBrowseButton"};
    for (std::size_t i = 0; i < 2; ++i) {
        auto* browse = pushButton("浏览", zoneObjectName(zone, names[i]).c_str(), group);
        grid->addWidget(browse, static_cast<int>(i), 2);
        // Capturing fields by reference holds because the binder lives in m_zones for the panel's
        // whole life.
        connect(browse, &QPushButton::clicked, this, [this, &fields, i, title = titles[i]] {
            browseFolderInto(fields.edit(i), gbk(title), m_context.prompter());
        });
    }
    return group;
}

QWidget* ZoneSettingsPanel::buildSettingsGroup() {
    auto* group = new QGroupBox(ui("服务端配置文件端口"), this);
    group->setObjectName("ZoneSettings");
    std::vector<FormField> table;
    // The object names come from the table, so indexOf can find ServerIpField and MysqlUserField
    // below.
    for (const ZoneField& field : kZoneFields) table.push_back({gbk(field.label), field.objectName});
    m_settings = std::make_unique<FormBinder>(group, std::move(table), m_context.prompter());

    auto* grid = new QGridLayout(group);
    // With ten fields at one per row, next is 10, the row under the last field.
    const int next = m_settings->layOut(grid, {}, 1);
    grid->setColumnStretch(1, 1);
    auto* lookUp = pushButton("自动获取本机IP", "LookUpAddressButton", group);
    // A field's index is also its grid row, because the layout uses one pair per row starting at
    // row 0.
    grid->addWidget(lookUp, m_settings->indexOf("ServerIpField"), 2);
    connect(lookUp, &QPushButton::clicked, this, &ZoneSettingsPanel::lookUpAddress);
    // The servers' files are only read here; the button stays for the layout the operators know.
    auto* modify = pushButton("修改", "ModifyMysqlUserButton", group);
    modify->setEnabled(false);
    grid->addWidget(modify, m_settings->indexOf("MysqlUserField"), 2);

    auto* reads = new QGridLayout();
    for (int zone = 1; zone <= kZoneCount; ++zone) {
        const std::string caption = std::string("读取") + kZoneNames[zone - 1] + "配置";
        auto* read = pushButton(caption.c_str(), zoneObjectName(zone, "ReadButton").c_str(), group);
        // The four read buttons form a two-by-two grid. For example, zone 3 goes to row 1, column
        // 0.
        reads->addWidget(read, (zone - 1) / 2, (zone - 1) % 2);
        connect(read, &QPushButton::clicked, this, [this, zone] { readZone(zone); });
    }
    // The read buttons span all three columns below the fields.
    grid->addLayout(reads, next, 0, 1, 3);
    return group;
}

void ZoneSettingsPanel::readZone(int zone) {
    if (zone < 1 || zone > kZoneCount) return;
    const auto folders = m_zones[static_cast<std::size_t>(zone - 1)]->texts();
    // texts() returns nothing after it has told the operator about a character GBK cannot hold.
    // The read then stops and every field is left unchanged.
    if (!folders) return;
    const auto texts = m_settings->texts();
    if (!texts) return;
    ZoneSettings current;
    // The current texts act as the fallbacks, so a key that cannot be read keeps what the operator
    // sees.
    for (std::size_t i = 0; i < kZoneFields.size(); ++i) current.*kZoneFields[i].text = (*texts)[i];
    const ZoneSettings next = readZoneSettings((*folders)[0], (*folders)[1], current);
    // setText shows the bytes through setGbkText, so an untouched field reads back exactly what
    // the file held.
    for (std::size_t i = 0; i < kZoneFields.size(); ++i) m_settings->setText(i, next.*kZoneFields[i].text);
}

// The lookup reads the echo page's URL from the program's settings file.
void ZoneSettingsPanel::lookUpAddress() { m_lookup->start(m_context.settingsFile()); }

} // namespace orvane

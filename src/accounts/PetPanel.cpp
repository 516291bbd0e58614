/*
 * Builds the pet page and drives its three actions. readPets loads the pet file of the official
 * client folder into the pet list. A picked row is rebuilt into a PetRow from the list's own cells
 * and expanded into the preview list. The connection test runs as background work and, on success,
 * starts the background load of the item table from the patch folder. m_itemLoadRunning is the
 * state shared between the test and the load: it keeps to one load at a time, and the load's
 * completion clears it.
 */
#include "accounts/PetPanel.h"

#include "accounts/PetList.h"
#include "clientfiles/ItemTable.h"
#include "core/Gbk.h"
#include "db/DatabaseSession.h"
#include "ui/Forms.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/Prompter.h"
#include "ui/ScreenWork.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <stop_token>

namespace orvane {
namespace {

// These are the indexes of folderFields(), so the positions passed to m_folders->text and edit
// must follow its order.
enum FolderField : std::size_t { OfficialClient, PatchClient };

std::vector<FormField> folderFields() {
    return {{gbk("官方客户端目录"), "OfficialClientDirField"}, {gbk("私服补丁目录录"), "PatchClientDirField"}};
}

// The eight fields of a pet line, named after the file's own ";ITEMTYPE" header.
const char* const kPetHeadings[] = {"宝宝ID", "怪物ID", "等级", "生命", "攻击", "防御", "速度", "宝宝名称"};

Message tip(const char* text, MessageIcon icon) { return {gbk(text), gbk("工具提示"), icon}; }

} // namespace

PetPanel::PetPanel(PanelContext& context, ItemTableStore& itemTable, QWidget* parent)
    : QWidget(parent), m_context(context), m_itemTable(itemTable) {
    setObjectName("PetPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout();
    auto* folders = new QGridLayout();
    m_folders = std::make_unique<FormBinder>(this, folderFields(), m_context.prompter());
    // The defaults follow the order of folderFields(): the official client folder first, then the
    // patch folder.
    m_folders->show({gbk("E:\\Orvane-Duskfall"), gbk("D:\\Orvane-Duskfall\\")});
    m_folders->layOut(folders, {}, 1);
    folders->setColumnStretch(1, 1);
    const char* browseNames[] = {"OfficialClientBrowseButton", "PatchClientBrowseButton"};
    // i is captured by value, so each button fills its own row's edit: 0 for the official client,
    // 1 for the patch folder.
    for (std::size_t i = 0; i < 2; ++i) {
        auto* browse = pushButton("路径", browseNames[i], this);
        folders->addWidget(browse, static_cast<int>(i), 2);
        connect(browse, &QPushButton::clicked, this,
                [this, i] { browseFolderInto(m_folders->edit(i), gbk("请选中Orvane客户端"), m_context.prompter()); });
    }
    auto* read = pushButton("读  取", "ReadPetsButton", this);
    folders->addWidget(read, 0, 3);
    connect(read, &QPushButton::clicked, this, &PetPanel::readPets);
    top->addLayout(folders, 1);

    auto* connection = new QVBoxLayout();
    auto* test = pushButton("测试数据库连接", "TestConnectionButton", this);
    connect(test, &QPushButton::clicked, this, &PetPanel::testConnection);
    m_loadStatus = new QLabel(this);
    m_loadStatus->setObjectName("ItemLoadStatusLabel");
    m_loadProgress = new QProgressBar(this);
    m_loadProgress->setObjectName("ItemLoadProgressBar");
    m_loadProgress->setRange(0, 100);
    m_loadProgress->setValue(0);
    connection->addWidget(test);
    connection->addWidget(m_loadStatus);
    connection->addWidget(m_loadProgress);
    top->addLayout(connection);
    layout->addLayout(top);

    auto* petGroup = new QGroupBox(ui("幻兽列表"), this);
    petGroup->setObjectName("PetGroup");
    auto* petRow = new QHBoxLayout(petGroup);
    QStringList petHeadings;
    for (const char* heading : kPetHeadings) petHeadings << ui(heading);
    m_pets = new ListView("PetList", petHeadings, petGroup);
    m_count = new QLabel(ui("目前O各幻兽"), petGroup);
    m_count->setObjectName("PetCountLabel");
    petRow->addWidget(m_pets, 1);
    petRow->addWidget(m_count, 0, Qt::AlignTop);
    layout->addWidget(petGroup, 1);

    QStringList previewHeadings;
    for (const char* heading : kPetPreviewHeadings) previewHeadings << ui(heading);
    m_preview = new ListView("PetPreviewList", previewHeadings, this);
    layout->addWidget(m_preview, 1);

    m_context.registerList(m_pets, {QColor(255, 128, 192)});
    m_context.registerList(m_preview, {QColor(0, 224, 128)});
    connect(m_pets, &ListView::rowPicked, this, &PetPanel::showPreview);
}

PetPanel::~PetPanel() = default;

void PetPanel::readPets() {
    // Both lists are cleared before anything is read, so an unusable folder text or a failed load
    // leaves them empty rather than showing an older file.
    m_pets->clear();
    m_preview->clear();
    const auto folder = m_folders->text(OfficialClient);
    if (!folder) return;
    const PetFile file = loadPetList(*folder);
    if (file.failure) {
        m_context.prompter().tell(*file.failure);
        return;
    }
    std::vector<Cells> rows;
    rows.reserve(file.pets.size());
    // Each row takes the eight fields in file order, matching kPetHeadings.
    for (const PetRow& pet : file.pets) rows.emplace_back(pet.begin(), pet.end());
    m_pets->appendBatch(std::move(rows));
    // The label counts every line of the file, including the header and unlisted lines, so it can
    // exceed the number of rows.
    m_count->setText(toQ(petCountText(file.lineCount)));
}

void PetPanel::showPreview(int row) {
    m_preview->clear();
    // A picked row outside the list, such as -1, leaves the preview empty.
    if (row < 0 || row >= m_pets->rowCount()) return;
    PetRow pet;
    // The pet is rebuilt from the list's cells, so the preview follows what the list shows at that
    // moment.
    for (std::size_t c = 0; c < pet.size(); ++c) pet[c] = m_pets->cell(row, static_cast<int>(c));
    std::vector<Cells> rows;
    for (const PetPreviewRow& preview : buildPetPreview(pet)) rows.emplace_back(preview.begin(), preview.end());
    m_preview->appendBatch(std::move(rows));
}

void PetPanel::testConnection() {
    // The patch folder is read first: a folder GBK cannot hold is named before anything connects.
    const auto patchFolder = m_folders->text(PatchClient);
    if (!patchFolder) return;
    runOffScreen(
        m_context.workers(), this, "connection test",
        [session = m_context.session(), settings = m_context.connectionSettings()] {
            // A non-null connection is the whole test. The second callable hands this answer to
            // connectionTested.
            return session->openConnection(settings, SettingKey::MsgSQLDA, SettingKey::MsgSQLDB) != nullptr;
        },
        [this, folder = *patchFolder](bool connected) { connectionTested(connected, folder); });
}

void PetPanel::connectionTested(bool connected, const std::string& patchFolder) {
    Prompter& prompter = m_context.prompter();
    if (!connected) {
        prompter.tell(tip("连接失败", MessageIcon::Error));
        return;
    }
    prompter.tell(tip("连接成功", MessageIcon::Information));
    // The status text is set on every success, even when a load is already running and no new one
    // starts.
    m_loadStatus->setText(ui("正在读取itemtype.dat请稍等....."));
    // One load at a time: a second click while the table loads only tests the connection again.
    if (m_itemLoadRunning) return;
    m_itemLoadRunning = true;
    m_loadProgress->setValue(0);

    runOffScreen(
        m_context.workers(), this, "item table",
        [folder = patchFolder, &store = m_itemTable, panel = this](WorkerJob& job) {
            // Closing the window raises the pool's flag; the load stops at its next step and publishes nothing.
            std::stop_source stop;
            return loadFromClientDirectory(
                store, folder,
                [&](int percent) {
                    // The cancel flag is only checked when progress is reported, so a stop takes
                    // effect at the next percent through the token handed to the loader.
                    if (job.cancel()) stop.request_stop();
                    // Progress reaches the bar only through job.post; the worker never touches the
                    // widget directly.
                    job.post([panel, percent] { panel->m_loadProgress->setValue(percent); });
                },
                stop.get_token());
        },
        [this](ClientLoadOutcome outcome) {
            // The flag is cleared for every outcome, Stopped included, so a later test can start a
            // new load.
            m_itemLoadRunning = false;
            switch (outcome) {
            case ClientLoadOutcome::Loaded:
                m_loadProgress->setValue(100);
                m_loadStatus->setText(ui("读取完毕..."));
                break;
            case ClientLoadOutcome::FileMissing:
                m_loadStatus->setText(ui("读取失败..."));
                m_context.prompter().tell(tip("找不到指定文件itemtype.dat", MessageIcon::Information));
                break;
            case ClientLoadOutcome::Unreadable:
                m_loadStatus->setText(ui("读取失败..."));
                m_context.prompter().tell(tip("无法读取文件itemtype.dat", MessageIcon::Error));
                break;
            // A stopped load leaves the bar where it was and empties the status.
            case ClientLoadOutcome::Stopped: m_loadStatus->clear(); break;
            }
        },
        BusyShown::None);
}

} // namespace orvane

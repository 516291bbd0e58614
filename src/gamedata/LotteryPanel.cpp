/*
 * Adds a bottom row to the lottery editor: a group with a draw-count spinner and an action id
 * field, bound through its own FormBinder, and a search-mode box. Picking a row fills the form,
 * then looks up the typed action's draw count off screen. Search uses the column of the chosen
 * mode.
 */
#include "gamedata/LotteryPanel.h"

#include "core/Gbk.h"
#include "gamedata/LotteryPrizes.h"
#include "ui/GbkQt.h"
#include "ui/ListView.h"
#include "ui/PanelContext.h"
#include "ui/ScreenWork.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace orvane {

namespace {

// Indices into drawCountFields, in its order.
enum DrawCountField { kDrawCountField, kDrawActionField };

// Neither field is tied to a list cell (-1), and the action id field has no label.
std::vector<FormField> drawCountFields() {
    return {{gbk("次数:"), "LotteryDrawCountField", -1, FieldKind::Spinner},
            {"", "LotteryDrawActionField", -1, FieldKind::Edit}};
}

} // namespace

LotteryPanel::LotteryPanel(PanelContext& context, QWidget* parent) : EditorPanel(context, lotteryTable(), parent) {
    setObjectName("LotteryPanel");
    auto* bottom = new QHBoxLayout();
    auto* group = new QGroupBox(toQ(gbk("每次抽奖数")), this);
    auto* grid = new QGridLayout(group);
    m_drawCount = std::make_unique<FormBinder>(group, drawCountFields(), context.prompter());
    m_drawCount->layOut(grid, {}, 2);
    m_drawCount->setText(kDrawActionField, "3700982");
    bottom->addWidget(group);

    m_modes = new QComboBox(this);
    m_modes->setObjectName("LotterySearchMode");
    for (const auto& mode : lotterySearchModes()) m_modes->addItem(toQ(mode));
    // The mode is the entry the box shows, from the start.
    m_mode = lotterySearchModes().front();
    // Entries were added in lotterySearchModes order, so the box index picks the matching mode.
    connect(m_modes, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) m_mode = lotterySearchModes().at(static_cast<std::size_t>(index));
    });
    bottom->addWidget(m_modes);
    bottom->addStretch(1);
    // Requires the base panel's layout to be a QBoxLayout; the new row is added after what the
    // base placed.
    static_cast<QBoxLayout*>(layout())->addLayout(bottom);
}

LotteryPanel::~LotteryPanel() = default;

void LotteryPanel::picked(int row) {
    // Rows outside the list are ignored before the base fills the form.
    if (row < 0 || row >= list()->rowCount()) return;
    EditorPanel::picked(row);
    std::optional<std::string> actionId = m_drawCount->text(kDrawActionField);
    if (!actionId) return;
    // The count comes from the database; the pick after it (if the operator goes on) shows its own.
    runOffScreen(
        context().workers(), this, "draw count",
        [session = context().session(), settings = context().connectionSettings(), actionId = *actionId] {
            return lookUpDrawCount(*session, settings, actionId);
        },
        [this](const std::optional<DrawCount>& found) {
            if (!found) {
                // No such action: no count to show, and the id stays as typed.
                m_drawCount->setText(kDrawCountField, "");
                return;
            }
            // The id the database returned replaces the typed one, and then its count is shown.
            m_drawCount->setText(kDrawActionField, found->actionId);
            m_drawCount->setText(kDrawCountField, found->count);
        },
        BusyShown::Cursor);
}

void LotteryPanel::searchRequested() {
    // A mode with no search column does nothing, and a search text that cannot be read clears the
    // selection instead.
    std::optional<int> column = lotterySearchColumn(m_mode);
    if (!column) return;
    std::optional<std::string> text = gbkText(searchField());
    if (!text) {
        list()->setSelectedRow(-1);
        return;
    }
    context().searchList(list(), *text, *column);
}

} // namespace orvane

#pragma once
// The panel "人物修改" on the page "人物管理" of "账号管理": a player's account and character looked up
// by account or by character name, edited and written back, the GM tag, the profession and the
// give-currency buttons; below it the group that registers a new account. A controller over
// Character.h and Registration.h: it copies its controls into a CharacterRecord, calls the logic and
// copies the record back.

#include "accounts/Character.h"
#include "accounts/CharacterRecord.h"
#include "core/Message.h"
#include "ui/Forms.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace orvane {

class ListView;
class PanelContext;

class CharacterPanel : public QWidget {
    Q_OBJECT
public:
    explicit CharacterPanel(PanelContext& context, QWidget* parent = nullptr);

private:
    QWidget* buildCharacterGroup();
    QWidget* buildRegistrationGroup();

    // Controls to record; false (after telling the operator) when a field holds a character GBK has no
    // form for.
    bool readControls();
    void showRecord();
    void showProfession();
    void show(const Message& message);
    // After an operation: the record back into the controls, then its message when there is one.
    void finish(const std::optional<Message>& message);

    using RecordOperation =
        std::function<CharacterOutcome(DatabaseSession&, const ConnectionSettings&, CharacterRecord&)>;
    // Runs an operation of Character.h off the screen's thread; then the record and its message.
    void runOnRecord(RecordOperation operation);

    void queryByAccount();
    void queryByName();
    void modify();
    void gmClicked(bool checked);
    void professionChosen(const QString& text);
    void give(std::size_t amountField, bool bonus);
    void registerClicked();

    PanelContext& m_context;
    // The record behind the controls. It outlives each operation because it also carries what no
    // control shows: the id of the character found.
    CharacterRecord m_record;
    std::unique_ptr<FormBinder> m_fields; // characterFields(), one per record member
    ListView* m_characterList = nullptr;
    QComboBox* m_professionCombo = nullptr;
    QCheckBox* m_gmBox = nullptr;
    std::unique_ptr<FormBinder> m_gives;        // "给赠魔石:", "给魔石:"
    std::unique_ptr<FormBinder> m_registration; // account, password, super code
};

} // namespace orvane

#pragma once
// The screen of a game-data editor, built from its EditorTable: the list with the table's columns, the
// form below it laid out from the table's fields, the buttons and the search group. Read fills the list
// through the progress window, picking a row fills the form, Modify and Delete send the table's
// statements and show the table's messages. An editor that needs nothing more is this panel over its
// table; one that does something else where a hook stands overrides that hook: picked (a row was
// picked), rowsArrived (a Read put rows in the list), searchRequested (the search button).

#include "gamedata/EditorTable.h"
#include "ui/Forms.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;

namespace orvane {

class ListView;
class PanelContext;
struct ListLoad;

// A table's own loader of its rows (loadNpcs, loadDropRules, …).
using EditorRowsLoader = std::function<LoadResult(DatabaseSession&, const ConnectionSettings&, const EditorRowHandler&,
                                                  const std::atomic<bool>*)>;
// A list load of a table's rows on the worker pool, with the panel's session and the connection settings
// of the moment.
ListLoad editorRowsLoad(PanelContext& context, EditorRowsLoader loader);

class EditorPanel : public QWidget {
    Q_OBJECT
public:
    EditorPanel(PanelContext& context, const EditorTable& table, QWidget* parent = nullptr);

    const EditorTable& table() const { return *m_table; }
    ListView* list() const { return m_list; }
    // The form, its fields indexed like EditorTable::fields.
    const FormBinder& form() const { return *m_form; }
    QLineEdit* searchField() const { return m_searchField; }

    void read();
    void modify();
    void remove();
    void search();

protected:
    // The operator picked a row: by default its cells go to the fields that show them.
    virtual void picked(int row);
    // A Read put the rows from `first`, `count` of them, into the list (none when the table is
    // empty). Nothing by default.
    virtual void rowsArrived(int first, int count);
    // The search button: by default the list search on the table's search column for the text of the
    // search field.
    virtual void searchRequested();

    PanelContext& context() const { return m_context; }
    FormBinder& form() { return *m_form; }
    void show(const std::optional<Message>& message);

private:
    QPushButton* addButton(const EditorButton& entry, QWidget* owner);
    void setWaitingButtonsEnabled(bool enabled);
    // After a Delete: the row leaves the list when the statement went through; the message either way.
    void removed(const std::string& id, const EditOutcome& outcome);
    void afterDisconnect();

    PanelContext& m_context;
    // Shared with the load's worker, which may still be finishing when the panel goes.
    std::shared_ptr<const EditorTable> m_table;
    ListView* m_list = nullptr;
    std::unique_ptr<FormBinder> m_form;
    QLineEdit* m_searchField = nullptr;
    std::vector<QPushButton*> m_waitingButtons;
};

} // namespace orvane

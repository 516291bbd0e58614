#pragma once
// Every message box, Yes/No question and file or folder dialog goes through this interface, so that
// the panels can be driven by tests with a scripted double. Texts are GBK.

#include "core/Message.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace orvane {

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void message(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // Yes/No with the question icon; No is the default button. True for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
    // filter is in Qt's form, e.g. "itemtype.dat (*.dat)". Nothing when cancelled.
    virtual std::optional<std::filesystem::path> openFile(const std::string& title, const QString& filter,
                                                          const std::filesystem::path& initial) = 0;
    // A filter of several types ("A (*.csv);;B (*.csv)") lets the operator choose one; `chosenFilter`,
    // when given, receives the one chosen.
    virtual std::optional<std::filesystem::path> saveFile(const std::string& title, const QString& filter,
                                                          const QString& defaultSuffix,
                                                          const std::filesystem::path& initial,
                                                          QString* chosenFilter = nullptr) = 0;
    virtual std::optional<std::filesystem::path> browseFolder(const std::string& title) = 0;

    // A message as the logic answers it.
    void tell(const Message& m) { message(m.text, m.caption, m.icon); }
};

// The real thing: QMessageBox and QFileDialog over the given parent.
class DialogPrompter : public Prompter {
public:
    explicit DialogPrompter(QWidget* parent) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    void message(const std::string& text, const std::string& caption, MessageIcon icon) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::filesystem::path> openFile(const std::string& title, const QString& filter,
                                                  const std::filesystem::path& initial) override;
    std::optional<std::filesystem::path> saveFile(const std::string& title, const QString& filter,
                                                  const QString& defaultSuffix, const std::filesystem::path& initial,
                                                  QString* chosenFilter = nullptr) override;
    std::optional<std::filesystem::path> browseFolder(const std::string& title) override;

private:
    QWidget* m_parent;
};

} // namespace orvane

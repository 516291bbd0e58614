#pragma once
// The tests' prompter: every message and dialog the tool shows is checked against a script, in
// order. A message nobody expected, or one with another text, caption or icon, is a failure.

#include "ui/Prompter.h"

#include <QStringList>

#include <deque>
#include <optional>

namespace orvane::test {

class ScriptedPrompter : public Prompter {
public:
    // Texts and captions are the program's UTF-8 texts; they are compared as GBK.
    void expectMessage(const char* text, const char* caption, MessageIcon icon);
    void expectYesNo(const char* text, const char* caption, bool answer);
    void expectOpenFile(std::optional<std::filesystem::path> answer);
    // `filter`: which of the dialog's types the operator chose (none: the first).
    void expectSaveFile(std::optional<std::filesystem::path> answer, QString filter = {});
    void expectFolder(std::optional<std::filesystem::path> answer);

    // No failure so far and nothing expected left over; the report says what went wrong.
    bool verify(QString* report = nullptr) const;
    void reset();
    int shown() const { return m_shown; }
    // What the last open/save dialog was asked with.
    QString lastFilter() const { return m_lastFilter; }
    QString lastSuffix() const { return m_lastSuffix; }
    std::filesystem::path lastInitial() const { return m_lastInitial; }
    std::string lastTitle() const { return m_lastTitle; }

    void message(const std::string& text, const std::string& caption, MessageIcon icon) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::filesystem::path> openFile(const std::string& title, const QString& filter,
                                                  const std::filesystem::path& initial) override;
    std::optional<std::filesystem::path> saveFile(const std::string& title, const QString& filter,
                                                  const QString& defaultSuffix, const std::filesystem::path& initial,
                                                  QString* chosenFilter = nullptr) override;
    std::optional<std::filesystem::path> browseFolder(const std::string& title) override;

private:
    enum class Kind { Message, YesNo, OpenFile, SaveFile, Folder };
    struct Step {
        Kind kind;
        std::string text;
        std::string caption;
        MessageIcon icon = MessageIcon::None;
        bool yes = false;
        std::optional<std::filesystem::path> file;
        QString filter;
    };
    std::optional<Step> next(Kind kind, const std::string& what);

    std::deque<Step> m_script;
    QStringList m_failures;
    int m_shown = 0;
    QString m_lastFilter;
    QString m_lastSuffix;
    std::filesystem::path m_lastInitial;
    std::string m_lastTitle;
};

} // namespace orvane::test

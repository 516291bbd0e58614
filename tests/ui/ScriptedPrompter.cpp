/*
 * Plays back a script of expected dialogs. Tests queue steps with the expect calls, and each
 * dialog the code under test opens takes the front step through next. Message and question text is
 * converted to GBK, and the message and question methods compare it byte for byte, adding every
 * mismatch to a failure list rather than stopping. File dialogs record their last arguments and
 * answer with the scripted path. verify then reports the failures plus any steps never used, so
 * dialogs must be expected in the exact order they appear.
 */
#include "ScriptedPrompter.h"

#include "core/Gbk.h"

namespace orvane::test {
namespace {
// Turns GBK back into UTF-8 so that failure reports are readable.
QString show(const std::string& gbkText) { return QString::fromStdString(gbkToUtf8(gbkText)); }
const char* kindName(int kind) {
    // Indexed by the Kind value cast to int, so these entries follow the order of Kind's
    // enumerators.
    static const char* names[] = {"message", "yes/no", "open file", "save file", "folder"};
    return names[kind];
}
} // namespace

void ScriptedPrompter::expectMessage(const char* text, const char* caption, MessageIcon icon) {
    // Text and caption are stored as GBK, the form in which the prompter receives them, so later
    // comparisons are exact.
    m_script.push_back({Kind::Message, gbk(text), gbk(caption), icon, false, std::nullopt, {}});
}
void ScriptedPrompter::expectYesNo(const char* text, const char* caption, bool answer) {
    m_script.push_back({Kind::YesNo, gbk(text), gbk(caption), MessageIcon::Question, answer, std::nullopt, {}});
}
void ScriptedPrompter::expectOpenFile(std::optional<std::filesystem::path> answer) {
    m_script.push_back({Kind::OpenFile, {}, {}, MessageIcon::None, false, std::move(answer), {}});
}
void ScriptedPrompter::expectSaveFile(std::optional<std::filesystem::path> answer, QString filter) {
    // An empty filter here lets saveFile pick the first type the dialog offers.
    m_script.push_back({Kind::SaveFile, {}, {}, MessageIcon::None, false, std::move(answer), std::move(filter)});
}
void ScriptedPrompter::expectFolder(std::optional<std::filesystem::path> answer) {
    m_script.push_back({Kind::Folder, {}, {}, MessageIcon::None, false, std::move(answer), {}});
}

bool ScriptedPrompter::verify(QString* report) const {
    // Failures recorded while dialogs were shown come first, then one entry for each step still
    // queued.
    QStringList problems = m_failures;
    for (const auto& step : m_script)
        problems << QString("expected %1 \"%2\" was never shown")
                        .arg(kindName(static_cast<int>(step.kind)), show(step.text));
    if (report) *report = problems.join("; ");
    return problems.isEmpty();
}

void ScriptedPrompter::reset() {
    m_script.clear();
    m_failures.clear();
    m_shown = 0;
}

std::optional<ScriptedPrompter::Step> ScriptedPrompter::next(Kind kind, const std::string& what) {
    // Counted before any check, so an unexpected dialog also raises shown(); the wait test relies
    // on this to prove nothing was shown.
    ++m_shown;
    if (m_script.empty()) {
        m_failures << QString("unexpected %1 \"%2\"").arg(kindName(static_cast<int>(kind)), show(what));
        return std::nullopt;
    }
    // The front step is used up even on a kind mismatch. For a script [message, yes/no] where a
    // yes/no comes first, the message step is lost and the next dialog is checked against the
    // yes/no step.
    Step step = m_script.front();
    m_script.pop_front();
    if (step.kind != kind) {
        m_failures << QString("expected %1 \"%2\", got %3 \"%4\"")
                          .arg(kindName(static_cast<int>(step.kind)), show(step.text), kindName(static_cast<int>(kind)),
                               show(what));
        return std::nullopt;
    }
    return step;
}

void ScriptedPrompter::message(const std::string& text, const std::string& caption, MessageIcon icon) {
    auto step = next(Kind::Message, text);
    if (!step) return;
    if (step->text != text || step->caption != caption || step->icon != icon)
        m_failures << QString("expected message \"%1\" [%2, icon %3], got \"%4\" [%5, icon %6]")
                          .arg(show(step->text), show(step->caption))
                          .arg(static_cast<int>(step->icon))
                          .arg(show(text), show(caption))
                          .arg(static_cast<int>(icon));
}

bool ScriptedPrompter::askYesNo(const std::string& text, const std::string& caption) {
    auto step = next(Kind::YesNo, text);
    // An unscripted or mismatched question is answered no.
    if (!step) return false;
    if (step->text != text || step->caption != caption)
        m_failures << QString("expected question \"%1\" [%2], got \"%3\" [%4]")
                          .arg(show(step->text), show(step->caption), show(text), show(caption));
    return step->yes;
}

std::optional<std::filesystem::path> ScriptedPrompter::openFile(const std::string& title, const QString& filter,
                                                                const std::filesystem::path& initial) {
    // Stored before the script is checked, so a test can inspect the arguments even of an
    // unexpected dialog.
    m_lastTitle = title;
    m_lastFilter = filter;
    m_lastInitial = initial;
    auto step = next(Kind::OpenFile, title);
    return step ? step->file : std::nullopt;
}

std::optional<std::filesystem::path> ScriptedPrompter::saveFile(const std::string& title, const QString& filter,
                                                                const QString& defaultSuffix,
                                                                const std::filesystem::path& initial,
                                                                QString* chosenFilter) {
    m_lastTitle = title;
    m_lastFilter = filter;
    m_lastSuffix = defaultSuffix;
    m_lastInitial = initial;
    auto step = next(Kind::SaveFile, title);
    if (step && chosenFilter) {
        *chosenFilter = step->filter.isEmpty() ? filter.section(";;", 0, 0) : step->filter;
        if (!filter.split(";;").contains(*chosenFilter))
            m_failures << QString("chose the type \"%1\", which the dialog does not offer").arg(*chosenFilter);
    }
    return step ? step->file : std::nullopt;
}

std::optional<std::filesystem::path> ScriptedPrompter::browseFolder(const std::string& title) {
    m_lastTitle = title;
    auto step = next(Kind::Folder, title);
    return step ? step->file : std::nullopt;
}

} // namespace orvane::test

/*
 * Implements the prompter with modal Qt dialogs over the given parent widget. Texts arrive as GBK
 * strings and go through toQ, paths go through pathToQ and pathFromQ, and a cancelled or empty
 * choice becomes an empty optional.
 */
#include "ui/Prompter.h"

#include "ui/GbkQt.h"

#include <QFileDialog>
#include <QMessageBox>

namespace orvane {

void DialogPrompter::message(const std::string& text, const std::string& caption, MessageIcon icon) {
    // Starts at no icon, so a value the switch does not list still shows a plain box.
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None: qicon = QMessageBox::NoIcon; break;
    case MessageIcon::Information: qicon = QMessageBox::Information; break;
    case MessageIcon::Error: qicon = QMessageBox::Critical; break;
    case MessageIcon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox box(qicon, toQ(caption), toQ(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool DialogPrompter::askYesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, toQ(caption), toQ(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    // The default button is No, so pressing Enter does not confirm.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::filesystem::path> DialogPrompter::openFile(const std::string& title, const QString& filter,
                                                              const std::filesystem::path& initial) {
    QString chosen = QFileDialog::getOpenFileName(m_parent, toQ(title), pathToQ(initial), filter);
    // The dialog answers an empty string when cancelled, and this becomes nothing.
    if (chosen.isEmpty()) return std::nullopt;
    return pathFromQ(chosen);
}

std::optional<std::filesystem::path> DialogPrompter::saveFile(const std::string& title, const QString& filter,
                                                              const QString& defaultSuffix,
                                                              const std::filesystem::path& initial,
                                                              QString* chosenFilter) {
    QFileDialog dialog(m_parent, toQ(title), pathToQ(initial), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Preselects the initial path, so its file name fills the name field.
    dialog.selectFile(pathToQ(initial));
    // A rejected dialog, or one with no file chosen, returns nothing and leaves chosenFilter
    // untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    if (chosenFilter) *chosenFilter = dialog.selectedNameFilter();
    return pathFromQ(dialog.selectedFiles().first());
}

std::optional<std::filesystem::path> DialogPrompter::browseFolder(const std::string& title) {
    QString chosen = QFileDialog::getExistingDirectory(m_parent, toQ(title));
    if (chosen.isEmpty()) return std::nullopt;
    return pathFromQ(chosen);
}

} // namespace orvane

#pragma once
// The page "公告设置": the texts of the new and the old announcement chains (read-only views), and the
// server tips with an editor for one tip's text.

#include "gamedata/Announcements.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace orvane {

class EditorPanel;
class FormBinder;
class PanelContext;

class AnnouncementPanel : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementPanel(PanelContext& context, QWidget* parent = nullptr);
    ~AnnouncementPanel() override;

    // Where the two chains start; a server whose scripts keep them elsewhere changes these.
    const AnnouncementStarts& starts() const { return m_starts; }
    void setStarts(AnnouncementStarts starts) { m_starts = std::move(starts); }

    // "新公告" and "旧公告", 公告一 to 公告七 each.
    const FormBinder& freshFields() const { return *m_fresh; }
    const FormBinder& oldFields() const { return *m_old; }
    // The tip list with its text field, "读 取" and "修 改".
    EditorPanel* tips() const { return m_tips; }

    // "读 取" of "旧公告": both groups.
    void readAnnouncements();

private:
    void show(const Announcements& read);

    PanelContext& m_context;
    AnnouncementStarts m_starts;
    std::unique_ptr<FormBinder> m_fresh;
    std::unique_ptr<FormBinder> m_old;
    QPushButton* m_read = nullptr;
    EditorPanel* m_tips = nullptr;
};

} // namespace orvane

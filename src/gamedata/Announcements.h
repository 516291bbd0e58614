#pragma once
// The announcement page: the texts of the new and the old announcement chains, and the server tips
// (the actions whose data is 2011) with an editor for one tip's text.

#include "gamedata/EditorTable.h"

#include <array>
#include <atomic>
#include <optional>
#include <string>

namespace orvane {

// Where the announcement chains start. The server's scripts put them at these actions; a server that
// keeps them elsewhere changes the settings, not the code.
struct AnnouncementStarts {
    std::string fresh = "2000801";    // "新公告": seven steps from here
    std::string oldFirst = "1000000"; // "旧公告" 公告一
    std::string oldNext = "1000001";  // 公告二, then 公告三 to 公告五 along its chain
    std::string oldLast = "1000005";  // 公告六, then 公告七
};

constexpr int kAnnouncementFields = 7;
using AnnouncementTexts = std::array<std::string, kAnnouncementFields>;

struct Announcements {
    bool statementOk = false; // false: no connection, or a look-up failed
    AnnouncementTexts fresh;  // 公告一 .. 公告七 of "新公告"
    AnnouncementTexts old;    // 公告一 .. 公告七 of "旧公告"
};

// Reads both groups on one connection. A field whose step lies past the end of its chain stays empty.
Announcements readAnnouncements(DatabaseSession& session, const ConnectionSettings& settings,
                                const AnnouncementStarts& starts = {});

// The three cells of a tip row: the text, then the hidden data and id.
enum TipCell : int { kTipParam, kTipData, kTipId, kTipCellCount };
// The tip editor's text field, and the hidden id of the tip it writes.
enum TipField : int { kTipTextField, kTipKeyField, kTipFieldCount };

// The tip list, its text field, the UPDATE and the messages.
const EditorTable& tipTable();

// Every server tip, each as its three cells with its progress.
LoadResult loadTips(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                    const std::atomic<bool>* cancel = nullptr);

// The UPDATE of the picked tip's text; nothing when no tip is picked.
std::optional<std::string> buildTipUpdateSql(const Cells& picked, const std::string& text, const Escaper& escape);
EditOutcome updateTip(DatabaseSession& session, const ConnectionSettings& settings, const Cells& picked,
                      const std::string& text);

} // namespace orvane

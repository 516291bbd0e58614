#pragma once
// A table of the journal tests' own, with the values an undo must put back byte for byte, and the
// bytes of a row as the server holds them.

#include "TestSupport.h"
#include "core/Gbk.h"
#include "db/DatabaseSession.h"
#include "gamedata/EditorTable.h"

#include <stdexcept>
#include <string>

namespace orvane::test {

// A latin1 table and a gbk column, a NULL-able text, a binary column: what an undo must put back
// byte for byte. Created by the test; the demo tables stay as they are.
inline constexpr const char* kProbeTable = R"(
CREATE TABLE journal_probe (
  id      int unsigned NOT NULL,
  name    varchar(32)  NOT NULL DEFAULT '',
  gbkname varchar(32)  CHARACTER SET gbk DEFAULT NULL,
  note    varchar(32)  DEFAULT NULL,
  data    blob         DEFAULT NULL,
  level   smallint     DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1)";

// GBK characters whose trail byte is 0x5C ("\x95\x5C") or a quote, with quotes and a backslash around.
inline const std::string kName = std::string("\x95\x5C", 2) + "'" + gbk("稻草人") + "\"\\";
inline const std::string kGbkName = gbk("野兔") + std::string("\x95\x5C", 2) + "''";
inline const std::string kData = std::string("\x00\x5C\xFF\x27\x0D\x0A", 6);

// Every column of a row as the server holds it: HEX of each value, NULL named as such.
inline std::string rowBytes(const ConnectionPtr& c, const std::string& table, const std::string& condition) {
    DatabaseSession scratch;
    std::string columns = queryValue(c, "SELECT GROUP_CONCAT(CONCAT('IFNULL(HEX(`', column_name, '`),''NULL'')') "
                                        "ORDER BY ordinal_position) FROM information_schema.columns "
                                        "WHERE table_schema=DATABASE() AND table_name='" +
                                            table + "'");
    std::string sql = "SELECT CONCAT_WS('|'," + columns + ") FROM `" + table + "` WHERE " + condition;
    if (!DatabaseSession::execute(c, sql)) throw std::runtime_error(sql + ": " + c->lastError());
    auto result = scratch.storeResult(c);
    if (DatabaseSession::rowCount(result) == 0) return "(none)";
    std::string value;
    DatabaseSession::readField(result, 0, value);
    return value;
}

// Creates the probe table afresh with its two rows: 1 with every kind of awkward byte, 2 all empty.
inline void createProbe(const ConnectionPtr& c) {
    for (const std::string& sql :
         {std::string("DROP TABLE IF EXISTS journal_probe"), std::string(kProbeTable),
          "INSERT INTO journal_probe VALUES (1,'" + c->escape(kName) + "','" + c->escape(kGbkName) + "',NULL,'" +
              c->escape(kData) + "',7),(2,'',NULL,'',NULL,NULL)"})
        if (!DatabaseSession::execute(c, sql)) throw std::runtime_error(sql + ": " + c->lastError());
}

// An editor over the probe table, made the way every game-data editor is: Modify writes four fields
// by the id in field 4, Delete removes by that id.
inline EditorTable probeEditor() {
    EditorTable table;
    table.update = UpdateStatement{
        "journal_probe", {{"name", 0}, {"gbkname", 1}, {"note", 2}, {"level", 3}}, "id", {KeySource::From::Field, 4}};
    table.erase = DeleteStatement{"journal_probe", "id", 4};
    table.messages.modified = Message{gbk("修改成功"), gbk("工具提示"), MessageIcon::None};
    table.messages.deleted = Message{gbk("删除成功"), gbk("工具提示"), MessageIcon::None};
    table.messages.modifyMissing = Message{gbk("没有这一行"), gbk("工具提示"), MessageIcon::Error};
    table.messages.deleteMissing = table.messages.modifyMissing;
    return table;
}

} // namespace orvane::test

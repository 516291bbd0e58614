#pragma once
// The values of the character panel, all as GBK text, and the small rules about them: profession codes
// and the "[PM]" tag that marks a game master.

#include "core/FormField.h"
#include "core/Gbk.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One text per edit field of the panel, plus the state of the list, the profession combo and the GM
// box. The panel copies its controls into a record, calls an operation of Character.h and copies the
// record back to its controls. Numbers are decimal text.
struct CharacterRecord {
    std::string account;               // "账号：" AccountSearchField: search text, then the account found
    std::string characterName;         // "角色：" CharacterNameField: cq_user.name
    std::string accountId = "1000000"; // AccountIdField: account.id, then cq_user.account_id
    std::string vip = "0";             // "VIP:" account.VIP
    std::string superpass;             // "起码:" account.superpass
    std::string loginIp;               // "登陆IP地址:" account.netbar_ip (shown only)
    std::string emoney = "*";          // "魔石:"
    std::string medalSelect;           // "出证数:"
    std::string money;                 // "金钱:"
    std::string level;                 // "等级:"
    std::string attack;                // "物攻:" power (first assignment of the update)
    std::string strength;              // "力量:" power (second assignment: the one the server keeps)
    std::string eudPackSize;           // "孵化格:"
    std::string emoney2;               // "赠魔石:"
    std::string dexterity;             // "闪避:"
    std::string health;                // "体质:"
    std::string mapId;                 // "地图:" recordmap_id
    std::string spouse;                // "配偶:" medal
    std::string life;                  // "血量:" life (shown only)
    std::string maxLife;               // "血量上线:" life (written)
    std::string recordX;               // "坐标(X):"
    std::string recordY;               // "坐标(Y):"
    std::string bonusPoints;           // "会员币:"
    std::string mana;                  // "魔法:"
    std::string pk;                    // "PK值:"
    std::string spirit;                // "精神:" soul (first assignment)
    std::string magicAttack;           // "魔攻:" soul (second assignment: the one the server keeps)
    std::string professionCode;        // ProfessionCodeField: cq_user.profession
    // cq_user.id of the character on screen; no control shows it. An account may own several
    // characters, so every write to cq_user names this one. Empty until a search finds a character:
    // the panel keeps its record between calls instead of building a fresh one from the controls.
    std::string characterId;
    // The name of the account the last search found. A write goes to the account and character of
    // that search, so a different name typed into "账号：" since then is refused rather than read as
    // another account to write to.
    std::string foundAccount;

    std::string professionName = gbk("战士"); // ProfessionCombo's text; empty shows no profession
    bool gm = false;                          // GmCheckBox
    std::vector<std::string> characterList;   // CharacterList ("小号："), one column
};

// The panel's edit fields in the order of the documented field table, so that a form is laid out from
// this table: a field is one line. The record member each field shows stands at the same index of
// characterFieldMembers().
const std::vector<FormField>& characterFields();
const std::vector<std::string CharacterRecord::*>& characterFieldMembers();

// The three items of ProfessionCombo, GBK, in their order: "战士", "法师", "异能者".
const std::vector<std::string>& professionNames();

// "10" 法师, "20" 战士, "30" 异能者 (GBK names); anything else answers nothing.
std::optional<std::string> professionName(std::string_view code);
std::optional<std::string> professionCode(std::string_view name);

// A game master's name holds "[PM]", found on character boundaries only: the bytes "[PM]" that start
// on the trail byte of a double-byte character are no tag.
bool hasGmTag(std::string_view name);
std::string withGmTag(std::string_view name);    // the name followed by "[PM]"
std::string withoutGmTag(std::string_view name); // every "[PM]" removed, the rest of the name kept

} // namespace orvane

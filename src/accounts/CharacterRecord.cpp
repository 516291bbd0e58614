#include "accounts/CharacterRecord.h"

namespace orvane {

namespace {

constexpr std::string_view kGmTag = "[PM]";

struct CharacterField {
    const char* label; // UTF-8
    const char* objectName;
    std::string CharacterRecord::*member;
    FieldKind kind = FieldKind::Edit;
};

// Ids come from searches only (a typed account id would make Modify write to nobody); the login
// address and "血量:" are never written back. "物攻:" and "精神:" show `power` and `soul` beside
// "力量:" and "魔攻:", whose later assignment of the same column is the one the server keeps: what
// was typed into them would be dropped while the box says success.
const CharacterField kFields[] = {
    {"账号：", "AccountSearchField", &CharacterRecord::account},
    {"角色：", "CharacterNameField", &CharacterRecord::characterName},
    {"", "AccountIdField", &CharacterRecord::accountId, FieldKind::ReadOnly},
    {"VIP:", "VipField", &CharacterRecord::vip},
    {"起码:", "SuperpassField", &CharacterRecord::superpass},
    {"登陆IP地址:", "LoginIpField", &CharacterRecord::loginIp, FieldKind::ReadOnly},
    {"魔石:", "EmoneyField", &CharacterRecord::emoney},
    {"出证数:", "MedalSelectField", &CharacterRecord::medalSelect},
    {"金钱:", "MoneyField", &CharacterRecord::money},
    {"等级:", "LevelField", &CharacterRecord::level},
    {"物攻:", "AttackField", &CharacterRecord::attack, FieldKind::ReadOnly},
    {"力量:", "StrengthField", &CharacterRecord::strength},
    {"孵化格:", "EudPackSizeField", &CharacterRecord::eudPackSize},
    {"赠魔石:", "BonusEmoneyField", &CharacterRecord::emoney2},
    {"闪避:", "DexterityField", &CharacterRecord::dexterity},
    {"体质:", "HealthField", &CharacterRecord::health},
    {"地图:", "MapField", &CharacterRecord::mapId},
    {"配偶:", "SpouseField", &CharacterRecord::spouse},
    {"血量:", "LifeField", &CharacterRecord::life, FieldKind::ReadOnly},
    {"血量上线:", "MaxLifeField", &CharacterRecord::maxLife},
    {"坐标(X):", "RecordXField", &CharacterRecord::recordX},
    {"坐标(Y):", "RecordYField", &CharacterRecord::recordY},
    {"会员币:", "BonusPointsField", &CharacterRecord::bonusPoints},
    {"魔法:", "ManaField", &CharacterRecord::mana},
    {"PK值:", "PkField", &CharacterRecord::pk},
    {"精神:", "SpiritField", &CharacterRecord::spirit, FieldKind::ReadOnly},
    {"魔攻:", "MagicAttackField", &CharacterRecord::magicAttack},
    {"", "ProfessionCodeField", &CharacterRecord::professionCode, FieldKind::ReadOnly},
};

} // namespace

const std::vector<FormField>& characterFields() {
    static const std::vector<FormField> fields = [] {
        std::vector<FormField> all;
        for (const auto& f : kFields) all.push_back({gbk(f.label), f.objectName, -1, f.kind});
        return all;
    }();
    return fields;
}

const std::vector<std::string CharacterRecord::*>& characterFieldMembers() {
    static const std::vector<std::string CharacterRecord::*> members = [] {
        std::vector<std::string CharacterRecord::*> all;
        for (const auto& f : kFields) all.push_back(f.member);
        return all;
    }();
    return members;
}

const std::vector<std::string>& professionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& choice : characterProfessions().choices()) all.push_back(choice.label);
        return all;
    }();
    return names;
}

std::optional<std::string> professionName(std::string_view code) { return characterProfessions().labelOf(code); }

std::optional<std::string> professionCode(std::string_view name) { return characterProfessions().codeOf(name); }

bool hasGmTag(std::string_view name) { return gbkFind(name, kGmTag) != std::string_view::npos; }

std::string withGmTag(std::string_view name) {
    std::string tagged(name);
    tagged += kGmTag;
    return tagged;
}

std::string withoutGmTag(std::string_view name) {
    std::string plain(name);
    // Removing one tag can join "[P" and "M]" into a new one; the box must end up unchecked.
    while (hasGmTag(plain)) plain = gbkReplaceAll(plain, kGmTag, "");
    return plain;
}

} // namespace orvane

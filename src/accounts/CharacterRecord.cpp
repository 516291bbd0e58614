#include "accounts/CharacterRecord.h"

#include <utility>

namespace orvane {

namespace {
constexpr std::string_view kGmTag = "[PM]";

const std::vector<std::pair<std::string_view, std::string>>& professionTable() {
    static const std::vector<std::pair<std::string_view, std::string>> table = {
        {"20", gbk("战士")}, {"10", gbk("法师")}, {"30", gbk("异能者")}};
    return table;
}
} // namespace

const std::vector<CharacterFieldInfo>& characterFields() {
    using R = CharacterRecord;
    static const std::vector<CharacterFieldInfo> fields = {
        {"账号：", "AccountSearchField", &R::account},
        {"角色：", "CharacterNameField", &R::characterName},
        {"", "AccountIdField", &R::accountId},
        {"VIP:", "VipField", &R::vip},
        {"起码:", "SuperpassField", &R::superpass},
        {"登陆IP地址:", "LoginIpField", &R::loginIp},
        {"魔石:", "EmoneyField", &R::emoney},
        {"出证数:", "MedalSelectField", &R::medalSelect},
        {"金钱:", "MoneyField", &R::money},
        {"等级:", "LevelField", &R::level},
        {"物攻:", "AttackField", &R::attack},
        {"力量:", "StrengthField", &R::strength},
        {"孵化格:", "EudPackSizeField", &R::eudPackSize},
        {"赠魔石:", "BonusEmoneyField", &R::emoney2},
        {"闪避:", "DexterityField", &R::dexterity},
        {"体质:", "HealthField", &R::health},
        {"地图:", "MapField", &R::mapId},
        {"配偶:", "SpouseField", &R::spouse},
        {"血量:", "LifeField", &R::life},
        {"血量上线:", "MaxLifeField", &R::maxLife},
        {"坐标(X):", "RecordXField", &R::recordX},
        {"坐标(Y):", "RecordYField", &R::recordY},
        {"会员币:", "BonusPointsField", &R::bonusPoints},
        {"魔法:", "ManaField", &R::mana},
        {"PK值:", "PkField", &R::pk},
        {"精神:", "SpiritField", &R::spirit},
        {"魔攻:", "MagicAttackField", &R::magicAttack},
        {"", "ProfessionCodeField", &R::professionCode},
    };
    return fields;
}

const std::vector<std::string>& professionNames() {
    static const std::vector<std::string> names = {gbk("战士"), gbk("法师"), gbk("异能者")};
    return names;
}

std::optional<std::string> professionName(std::string_view code) {
    for (const auto& [c, name] : professionTable())
        if (c == code) return name;
    return std::nullopt;
}

std::optional<std::string> professionCode(std::string_view name) {
    for (const auto& [code, n] : professionTable())
        if (n == name) return std::string(code);
    return std::nullopt;
}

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

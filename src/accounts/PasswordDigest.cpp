#include "accounts/PasswordDigest.h"

#include "db/ConnectionSettings.h"

#include <openssl/evp.h>

#include <memory>

namespace orvane {

std::string passwordDigest(std::string_view password, std::string_view salt) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), password.data(), password.size()) != 1 ||
        EVP_DigestUpdate(context.get(), salt.data(), salt.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    static const char* hexDigits = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hexDigits[digest[i] >> 4]);
        text.push_back(hexDigits[digest[i] & 15]);
    }
    return text;
}

std::optional<std::string> readPasswordSalt(const std::filesystem::path& settingsFile) {
    std::string salt = readOptionalSetting(settingsFile, kPasswordSaltKey);
    if (salt.size() != kPasswordSaltLength) return std::nullopt;
    return salt;
}

bool isAsciiText(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

} // namespace orvane

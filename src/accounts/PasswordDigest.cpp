/*
 * Computes the salted MD5 password digest as lowercase hex, using CNG on Windows and OpenSSL's EVP
 * interface elsewhere, chosen at compile time. passwordDigest passes the password and the salt to
 * md5 as two separate parts, so no joined copy is built, and turns any failure into an empty
 * string that callers must check. readPasswordSalt and isAsciiText are the checks a caller makes
 * before digesting.
 */
#include "accounts/PasswordDigest.h"

#include "db/ConnectionSettings.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <openssl/evp.h>
#endif

#include <memory>

namespace orvane {

namespace {

constexpr std::size_t kMd5Length = 16;

// MD5 of the bytes of first followed by second; false when the system's crypto library refuses.
#ifdef _WIN32
// Windows has MD5 in CNG; no crypto library has to travel with the program.
bool md5(std::string_view first, std::string_view second, unsigned char (&digest)[kMd5Length]) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0))) return false;
    // Each handle is owned by a unique_ptr as soon as it exists, so every early return releases
    // it. destroyHash is declared later and so is destroyed first, which means the hash goes
    // before its provider.
    std::unique_ptr<void, void (*)(void*)> closeAlgorithm(algorithm,
                                                          [](void* a) { BCryptCloseAlgorithmProvider(a, 0); });
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) return false;
    std::unique_ptr<void, void (*)(void*)> destroyHash(hash, [](void* h) { BCryptDestroyHash(h); });
    for (std::string_view part : {first, second}) {
        // CNG takes a non-const byte pointer, but it only reads the input.
        auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(part.data()));
        if (!BCRYPT_SUCCESS(BCryptHashData(hash, bytes, static_cast<ULONG>(part.size()), 0))) return false;
    }
    return BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, kMd5Length, 0));
}
#else
bool md5(std::string_view first, std::string_view second, unsigned char (&digest)[kMd5Length]) {
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The chain stops at the first step that fails, and the length check makes sure the digest
    // filled exactly 16 bytes.
    return context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1 &&
           EVP_DigestUpdate(context.get(), first.data(), first.size()) == 1 &&
           EVP_DigestUpdate(context.get(), second.data(), second.size()) == 1 &&
           EVP_DigestFinal_ex(context.get(), digest, &length) == 1 && length == kMd5Length;
}
#endif

} // namespace

std::string passwordDigest(std::string_view password, std::string_view salt) {
    unsigned char digest[kMd5Length];
    if (!md5(password, salt, digest)) return {};
    static const char* hexDigits = "0123456789abcdef";
    std::string text;
    text.reserve(2 * kMd5Length);
    for (unsigned char byte : digest) {
        // The high nibble comes first: a byte 0xAB gives "ab", so 16 bytes give 32 digits.
        text.push_back(hexDigits[byte >> 4]);
        text.push_back(hexDigits[byte & 15]);
    }
    return text;
}

std::optional<std::string> readPasswordSalt(const std::filesystem::path& settingsFile) {
    std::string salt = readOptionalSetting(settingsFile, kPasswordSaltKey);
    // An empty setting fails here too, as does any length other than 15.
    if (salt.size() != kPasswordSaltLength) return std::nullopt;
    return salt;
}

bool isAsciiText(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

} // namespace orvane

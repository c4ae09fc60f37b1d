/*
 * Turns the analytics user id into a hexadecimal digest and a hexadecimal token back into text,
 * with a second set of bodies for builds where AGESPRINT_HAS_CRYPTO is off. The token path runs
 * from HexBytes into one unpadded AES-256 decryption, whose working buffers are wiped before it
 * returns. In the other build the digest and the id are empty and a token never decrypts, while
 * SameText still compares. Nothing is kept between calls.
 */
#include "game/meta/encryption_manager.h"

#include <memory>
#include <vector>

#if AGESPRINT_HAS_CRYPTO
#include <openssl/crypto.h>
#include <openssl/evp.h>
#endif

#include "game/services/brinekit.h"

namespace game {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[maybe_unused]] std::optional<std::vector<unsigned char>> HexBytes(std::string_view hex) {
    // An odd number of digits cannot make whole bytes, and the length cap bounds the allocation
    // below: 4096 digits make 2048 bytes.
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > EncryptionManager::kMaxTokenLength) return std::nullopt;
    std::vector<unsigned char> out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "4f", hi is 4 and lo is 15, which gives 4 * 16 + 15 = 79.
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return out;
}

#if AGESPRINT_HAS_CRYPTO
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

#endif

}  // namespace

#if AGESPRINT_HAS_CRYPTO
bool EncryptionManager::Available() { return true; }

std::string EncryptionManager::Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char* kDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 15]);
    }
    return hex;
}

bool EncryptionManager::SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string EncryptionManager::GetEncryptedPlayerID() const { return Sha256Hex(AnalyticsUserIdHelper::GetUserId()); }

std::optional<std::string> EncryptionManager::GetDecryptedToken(std::string_view token, size_t size, std::string_view key) const {
    const int block = EVP_CIPHER_block_size(EVP_aes_256_ecb());
    // An AES block is 16 bytes, so a size of 64 passes as four blocks and a size of 20 is refused.
    if (key.size() != kKeyLength || size == 0 || size % size_t(block) != 0) return std::nullopt;
    std::optional<std::vector<unsigned char>> bytes = HexBytes(token);
    if (!bytes || bytes->size() < size) return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    std::vector<unsigned char> plain(size + size_t(block));
    int written = 0, tail = 0;
    // The chain stops at the first failing step, so a null context is never handed to OpenSSL.
    // Padding has to go off before the update, or the final step would look for padding bytes in
    // the last block.
    const bool ok = ctx &&
                    EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                       reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), plain.data(), &written, bytes->data(), int(size)) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &tail) == 1;
    std::optional<std::string> out;
    if (ok && size_t(written + tail) == size) out.emplace(reinterpret_cast<const char*>(plain.data()), size);
    // Runs after success and failure alike. OPENSSL_cleanse is used because a plain memset on a
    // buffer about to be freed may be optimised away.
    OPENSSL_cleanse(plain.data(), plain.size());
    OPENSSL_cleanse(bytes->data(), bytes->size());
    return out;
}

#else
bool EncryptionManager::Available() { return false; }
std::string EncryptionManager::Sha256Hex(std::string_view) { return {}; }
bool EncryptionManager::SameText(std::string_view a, std::string_view b) {
    // Any difference leaves a bit set in diff, and the loop has no early exit.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
std::string EncryptionManager::GetEncryptedPlayerID() const { return {}; }
std::optional<std::string> EncryptionManager::GetDecryptedToken(std::string_view, size_t, std::string_view) const {
    return std::nullopt;
}
#endif

}  // namespace game

#pragma once
// The survey's two pieces of cryptography, both from OpenSSL's libcrypto (EVP interfaces):
//   - the player id: the SHA-256 digest of the services layer's analytics user id, as 64
//     lower-case hexadecimal digits (the survey service only ever sees this, never the user id);
//   - a reward token: hexadecimal text whose bytes are AES-256 blocks in ECB mode without
//     padding, under a 32-character key shared with the survey service.
// Neither the key nor the token nor the decrypted text is ever logged.
#include <optional>
#include <string>
#include <string_view>

#include "engine/object.h"

namespace game {

class EncryptionManager : public engine::ComponentT<EncryptionManager> {
public:
    static constexpr size_t kPlayerIdLength = 64;     // hex digits of a SHA-256 digest
    static constexpr size_t kKeyLength = 32;          // ASCII characters: 256 bits
    static constexpr size_t kMaxTokenLength = 4096;   // hex digits; longer text is not a token

    // False in a build without libcrypto (the browser's): no id, no token, no survey offered.
    static bool Available();
    // The player id of this install.
    std::string GetEncryptedPlayerID() const;
    // The first `size` bytes of the token decrypted with `key`; none when the token is not
    // hexadecimal (either case, whole bytes), holds fewer than `size` bytes, `size` is not a whole
    // number of AES blocks, or the key is not 32 characters.
    std::optional<std::string> GetDecryptedToken(std::string_view token, size_t size, std::string_view key) const;

    // SHA-256 of `bytes` as lower-case hexadecimal.
    static std::string Sha256Hex(std::string_view bytes);
    // Equal text in a time that does not depend on where it first differs.
    static bool SameText(std::string_view a, std::string_view b);
};

}  // namespace game

// survey_token <survey settings file> <analytics user id> [test]
// Prints the reward token the survey service would send this player: the player id (SHA-256 of
// the user id, lower-case hex) encrypted with AES-256-ECB without padding under the live (or test)
// key of the settings file, as hex. Made with OpenSSL, apart from the game's own code.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace {
std::string Hex(const unsigned char* b, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(d[b[i] >> 4]);
        s.push_back(d[b[i] & 15]);
    }
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: survey_token <survey.json> <user id> [test]\n");
        return 2;
    }
    const nlohmann::json settings = nlohmann::json::parse(std::ifstream(argv[1]));
    const std::string key = settings.at(argc > 3 ? "testTokenKey" : "liveTokenKey").get<std::string>();
    const std::string user = argv[2];
    unsigned char digest[32];
    unsigned int n = 0;
    EVP_Digest(user.data(), user.size(), digest, &n, EVP_sha256(), nullptr);
    const std::string id = Hex(digest, n);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<unsigned char> out(id.size() + 32);
    int len = 0, tail = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &len, reinterpret_cast<const unsigned char*>(id.data()), int(id.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1)
        return 1;
    std::printf("%s\n", Hex(out.data(), size_t(len + tail)).c_str());
    return 0;
}

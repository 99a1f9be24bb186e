/*
 * Checks an Ed25519 signature over a whole package with OpenSSL. Key and signature arrive as
 * base64 text and are decoded strictly; readKey accepts a key in two encodings and yields null for
 * anything else. The check then runs over the caller's bytes in one call, and each way it can fail
 * ends in a message, an empty string being the one sign of success.
 */
#include "update/PackageSignature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>

namespace tarnwick::update {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

constexpr int kRawKeyBytes = 32;
constexpr int kSignatureBytes = 64;

// Surrounding white space is dropped, and a character outside the alphabet fails the whole text
// instead of being skipped. Empty text decodes to empty bytes, not to nullopt, so callers check
// the length themselves.
std::optional<QByteArray> fromBase64(const QByteArray &text)
{
    auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

Pkey readKey(const QByteArray &publicKey)
{
    const std::optional<QByteArray> bytes = fromBase64(publicKey);
    if (!bytes || bytes->isEmpty())
        return {};
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes->constData());
    // The length tells the encodings apart: 32 bytes are the raw key, while the DER form of an
    // Ed25519 key has 44.
    if (bytes->size() == kRawKeyBytes)
        return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw, kRawKeyBytes));
    const unsigned char *cursor = raw;
    Pkey key(d2i_PUBKEY(nullptr, &cursor, long(bytes->size())));
    // d2i_PUBKEY moves the cursor past what it parsed, so a cursor short of the end means trailing
    // bytes. It also reads keys of other kinds, such as RSA, hence the check of the type.
    if (!key || cursor != raw + bytes->size() || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    return key;
}

} // namespace

bool isUsablePublicKey(const QByteArray &publicKey)
{
    const bool usable = bool(readKey(publicKey));
    // A failed parse leaves entries in OpenSSL's error queue for this thread, where later,
    // unrelated OpenSSL code could take them for its own.
    ERR_clear_error();
    return usable;
}

QString checkPackageSignature(const QByteArray &publicKey, const uchar *data, qsizetype size,
                              const QString &signature)
{
    const Pkey key = readKey(publicKey);
    ERR_clear_error();
    if (!key)
        return QStringLiteral("This copy of Tarnwick has no key to check updates with, so it "
                              "installs none. Download the new version from its web page.");
    if (signature.trimmed().isEmpty())
        return QStringLiteral("The update package is not signed, so it was not installed.");
    const std::optional<QByteArray> sig = fromBase64(signature.toLatin1());
    if (!sig || sig->size() != kSignatureBytes)
        return QStringLiteral("The update package’s signature is malformed, so the package was "
                              "not installed.");

    MdCtx ctx(EVP_MD_CTX_new());
    // Ed25519 signs the message itself, in one piece: no digest is named.
    const bool verified =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(sig->constData()),
                         std::size_t(sig->size()), data, std::size_t(size)) == 1;
    ERR_clear_error();
    if (!verified)
        return QStringLiteral("The update package does not carry a valid signature of the "
                              "Tarnwick developers: it was changed, cut short on the way, or "
                              "signed by someone else. Nothing was installed.");
    return QString();
}

} // namespace tarnwick::update

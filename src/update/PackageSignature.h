#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick::update {

// Whether `signature` (base64) is the Ed25519 signature of `data` by `publicKey` (base64 of
// the raw 32-byte key or of its DER SubjectPublicKeyInfo). Empty when it is; otherwise why
// not, in words for the "Update Failed" alert.
QString checkPackageSignature(const QByteArray &publicKey, const uchar *data, qsizetype size,
                              const QString &signature);

// Whether the key text can check signatures at all.
bool isUsablePublicKey(const QByteArray &publicKey);

} // namespace tarnwick::update

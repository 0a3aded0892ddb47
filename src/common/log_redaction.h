#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Log lines carry no secrets. Code that logs a record or a server answer logs
// its redacted copy: every value under a key that names a secret (token,
// password, key, code, secret, credential, signature, PIN, gesture, cookie,
// session, authorization) is replaced by "***", at any depth. A value nested
// deeper than BoundedJson::kMaxDepth raises a FormatError before any copy.
nlohmann::ordered_json redactedForLog(const nlohmann::ordered_json &value);

// Whether a JSON or header key names a secret.
bool isSecretKey(const QString &key);

// The redacted JSON as one compact line.
QString redactedJsonText(const nlohmann::ordered_json &value);

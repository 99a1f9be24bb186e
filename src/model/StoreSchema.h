#pragma once

namespace tarnwick::schema {

// The version written into every store file; a file with a newer major version is refused.
inline constexpr const char *kVersion = "1.3.0";
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 3;
// "TWNK": marks the file as a Tarnwick library.
inline constexpr int kApplicationId = 0x54574E4B;

// The table every version has; the entity tables are described in EntityTables.
inline constexpr const char *kCreateMetadata = R"sql(
CREATE TABLE Metadata (
    key   TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
);
)sql";

} // namespace tarnwick::schema

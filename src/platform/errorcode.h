#pragma once
// The error state of the routines that run in continue-on-error mode: the code
// of the last failed step, and the codes the routines store.

namespace callog {

// Code of the last failed step of a routine running in continue-on-error mode;
// 0 when none. Only zero against non-zero matters.
inline int codiceerrore = 0;

namespace errors {
inline constexpr int overflow = 6;
inline constexpr int subscriptOutOfRange = 9;
inline constexpr int typeMismatch = 13;
inline constexpr int badFileNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int ioError = 57;
inline constexpr int pathNotFound = 76;
inline constexpr int invalidValue = 380;
inline constexpr int badRecord = 321;
}  // namespace errors

}  // namespace callog

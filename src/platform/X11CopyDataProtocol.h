#pragma once
// The names and message layout of the copy-data hand-over between two X clients; both the
// sending backend and the receiving window follow this. docs/x11-copydata.md tells the story.

#include <cstddef>

namespace x11::copydata {

// ClientMessage type of an announcement, sent to the receiving window's owner.
inline constexpr const char* kRecordAtom = "_LUMETRA_COPYDATA";
// ClientMessage type of the acknowledgement, sent back to the sender's window's owner.
inline constexpr const char* kDoneAtom = "_LUMETRA_COPYDATA_DONE";
// Properties on the sender's window: the record's bytes (format 8) and its token (format 32).
inline constexpr const char* kBytesAtom = "_LUMETRA_COPYDATA_BYTES";
inline constexpr const char* kTokenAtom = "_LUMETRA_COPYDATA_TOKEN";

// The five 32-bit words of an announcement.
inline constexpr std::size_t kRecordSenderWindow = 0;
inline constexpr std::size_t kRecordBytesProperty = 1;
inline constexpr std::size_t kRecordDataLow = 2;
inline constexpr std::size_t kRecordDataHigh = 3;
inline constexpr std::size_t kRecordToken = 4;

// The words of an acknowledgement.
inline constexpr std::size_t kDoneReceiverWindow = 0;
inline constexpr std::size_t kDoneToken = 1;
// The receiver's answer, as a window procedure's result: 1 when it took the record, 0 when it
// handled it and said no.
inline constexpr std::size_t kDoneAnswer = 2;

}  // namespace x11::copydata

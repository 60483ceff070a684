#pragma once

#include "platform/store/box_value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

namespace vandrel {

// The unit of a store file: [length L][key][value, absent in a delete frame][CRC-32 of the rest],
// integers little-endian, L counting the whole frame.
struct Frame {
    BoxKey key;
    std::optional<BoxValue> value; // nullopt: the frame deletes the key

    bool isDelete() const { return !value.has_value(); }
};

// A text key is stored with a one-byte length.
inline constexpr int kMaxTextKeyBytes = 255;
// Lists and maps nest at most this deep; deeper values are refused on write and on read, so a
// crafted file cannot exhaust the stack and nothing is written that could not be read back.
inline constexpr int kMaxValueNesting = 64;

// The bytes of one frame. Throws ArgumentError for a text key over 255 UTF-8 bytes and for a
// value that cannot be written, naming its kind.
QByteArray encodeFrame(const Frame& frame);

// What reading a store file found.
struct FrameScan {
    std::optional<qint64> firstDamage; // offset of the first bad frame (cut short or failing its checksum)
    qint64 goodEnd = 0;                // where the last good frame ends
};

// Decodes the frames of a store file from its start, handing each to `apply` with its offset and
// length. Past a bad frame the reading goes on at the next offset where a whole frame checks
// and decodes, so one damaged frame does not take the good ones behind it along; damage at the
// end leaves goodEnd at firstDamage. A frame whose checksum holds but whose contents do not
// decode raises a FormatError: that is not damage from an interrupted write (behind a bad frame,
// such a spot is taken for part of the damage instead).
FrameScan readFrames(QByteArrayView bytes, const std::function<void(Frame&&, qint64 offset, quint32 length)>& apply);

} // namespace vandrel

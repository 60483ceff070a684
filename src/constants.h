#pragma once

#include <QRgb>
#include <QString>

namespace vandrel {

// ----- colours (ARGB) -----
inline constexpr QRgb kBlackberryBackgroundColor = 0xFF3A373F;
inline constexpr QRgb kDarkBlackberryBackgroundColor = 0xFF2D2A32;
inline constexpr QRgb kBlackberryGreyBackgroundColor = kDarkBlackberryBackgroundColor;
inline constexpr QRgb kCanaryAccentColor = 0xFFFFC677;
inline constexpr QRgb kClementineAccentColor = 0xFFFF804D;
inline constexpr QRgb kEucalyptusAccentColor = 0xFFD5EBE3;
inline constexpr QRgb kMilitaryAccentColor = 0xFF6F9487;
inline constexpr QRgb kMintAccentColor = 0xFF65F4C0;
inline constexpr QRgb kMossAccentColor = 0xFF2AA87A;
inline constexpr QRgb kSeafoamAccentColor = 0xFF16DB93;
inline constexpr QRgb kSunsetAccentColor = 0xFFFF4D4D;
inline constexpr QRgb kStoneGreyColor = 0xFF6A6A6A;
inline constexpr QRgb kRiceTextColor = 0xFFD6D6D6;

// The storage-gateway address of an encrypted file: the gateway, "/ipfs/" and the identifier.
QString ipfsUrlFor(const QString& cid);

} // namespace vandrel

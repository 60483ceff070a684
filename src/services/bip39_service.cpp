/*
 * Turns entropy into BIP-39 phrases, checks phrases and derives seeds, all over one English word
 * list that is loaded once from the core resources. Encoding and checking share withChecksum,
 * which appends the first SHA-256 byte, and both read bits most significant first. Loading the
 * list throws StateError, which validateMnemonic turns into false.
 */
#include "services/bip39_service.h"

#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/exceptions.h"

#include <QFile>
#include <QHash>
#include <QStringList>

// Q_INIT_RESOURCE must be used outside a namespace. A static library's resources are not
// registered until this runs, whatever the link order.
static void registerCoreResources()
{
    Q_INIT_RESOURCE(core);
}

namespace vandrel {

namespace {

constexpr int kWordCount = 2048;
// 2048 words, so each word carries 11 bits.
constexpr int kBitsPerWord = 11;

struct WordList {
    QStringList words;
    QHash<QString, int> indexOf;
};

const WordList& englishWords()
{
    // Built on the first call only; if the lambda throws, a later call tries again.
    static const WordList list = [] {
        registerCoreResources();
        QFile file(QStringLiteral(":/data/bip39_english.txt"));
        if (!file.open(QIODevice::ReadOnly)) throw StateError(QStringLiteral("The BIP-39 word list is missing"));
        WordList loaded;
        loaded.words = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (loaded.words.size() != kWordCount) throw StateError(QStringLiteral("The BIP-39 word list is damaged"));
        for (int i = 0; i < kWordCount; ++i) loaded.indexOf.insert(loaded.words[i], i);
        return loaded;
    }();
    return list;
}

bool bitAt(const QByteArray& bytes, int bit)
{
    // Bit 0 is the top bit of byte 0; bit 9, for example, is byte 1 shifted right by 6.
    return (uchar(bytes[bit / 8]) >> (7 - bit % 8)) & 1;
}

// The first entropy-bits / 32 bits of the SHA-256 of the entropy, appended to it.
QByteArray withChecksum(const QByteArray& entropy)
{
    // A whole byte is appended; at most 8 of its bits are used, for 32 bytes of entropy.
    return entropy + bytesSha256(entropy).first(1);
}

} // namespace

QString Bip39Service::generateMnemonic() const
{
    return entropyToMnemonic(random16Bytes());
}

QString Bip39Service::entropyToMnemonic(const QByteArray& entropy) const
{
    if (entropy.size() < 16 || entropy.size() > 32 || entropy.size() % 4 != 0)
        throw ArgumentError(QStringLiteral("Entropy must be 16 to 32 bytes, in steps of 4"));
    const QByteArray bits = withChecksum(entropy);
    // Entropy and checksum bits over 11 per word: 16 bytes give 128 + 4 = 132 bits, 12 words; 32
    // bytes give 264 bits, 24 words.
    const int wordCount = int(entropy.size()) * 8 * 33 / 32 / kBitsPerWord;
    const auto& words = englishWords().words;
    QStringList phrase;
    for (int w = 0; w < wordCount; ++w) {
        int index = 0;
        for (int b = 0; b < kBitsPerWord; ++b) index = (index << 1) | int(bitAt(bits, w * kBitsPerWord + b));
        phrase.append(words[index]);
    }
    return phrase.join(QLatin1Char(' '));
}

bool Bip39Service::validateMnemonic(const QString& phrase) const noexcept
{
    try {
        const QStringList words = phrase.split(QLatin1Char(' '));
        // Splitting on single spaces makes any doubled or edge space an empty word, which the
        // lookup then rejects.
        if (words.size() < 12 || words.size() > 24 || words.size() % 3 != 0) return false;
        const auto& indexOf = englishWords().indexOf;
        const int totalBits = int(words.size()) * kBitsPerWord;
        // 12 words give 132 bits, 16 bytes of entropy and a 17-byte buffer; 24 words give 264
        // bits, 32 bytes and 33.
        const int entropyBytes = totalBits * 32 / 33 / 8;
        QByteArray bits((totalBits + 7) / 8, '\0');
        for (int w = 0; w < words.size(); ++w) {
            const auto found = indexOf.constFind(words[w]);
            if (found == indexOf.cend()) return false;
            for (int b = 0; b < kBitsPerWord; ++b) {
                if ((*found >> (kBitsPerWord - 1 - b)) & 1) {
                    const int at = w * kBitsPerWord + b;
                    bits[at / 8] = char(uchar(bits[at / 8]) | (0x80 >> (at % 8)));
                }
            }
        }
        // The checksum has entropyBytes / 4 bits, all in the byte after the entropy.
        const int checksumBits = entropyBytes / 4;
        // 4 checksum bits for 16 bytes give the mask 0xF0; 8 bits for 32 bytes give 0xFF.
        const uchar mask = uchar(0xFF << (8 - checksumBits));
        const QByteArray expected = withChecksum(bits.first(entropyBytes));
        return (uchar(bits[entropyBytes]) & mask) == (uchar(expected[entropyBytes]) & mask);
    } catch (...) {
        // Taken as not valid when the word list cannot be loaded.
        return false;
    }
}

QByteArray Bip39Service::mnemonicToSeed(const QString& phrase) const
{
    return vandrel::mnemonicToSeed(phrase);
}

} // namespace vandrel

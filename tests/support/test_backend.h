#pragma once

// The local backend: every endpoint, the WebSocket and the storage gateway of the Vandrel
// backend, served on 127.0.0.1 for the client's tests and for trying the client
// (tools/dev-backend). Where the client's side leaves the backend's behaviour open, it
// behaves as follows.
//
// Stamps. Every stamp, in the body ("public_key", "msg_hex", "signature_hex") or in the
// headers ("PublicKey", "MsgHex", "SignatureHex"), is checked: the Ed25519 signature of the
// msg bytes under the Base58 key, and msg being a UTC time text (milliseconds, optional
// microseconds, "Z") within 5 minutes of the backend's clock. Stamps are not single-use: a
// client on a stopped test clock signs the same time twice. Requests about the account
// (pages, lookups by request id, renames, unpins, the list of memberships) must be signed
// with the account's key; requests about a shared vault with the vault's key; an upload with
// the account's key (private) or the key of a shared vault the account belongs to (shared).
// A key that is not the expected one is refused with "invalid pubkey signature: " + username.
//
// Accounts. Registration keeps the account unverified until its SMS code comes back; a new
// registration replaces an unverified one with the same username, e-mail or phone. Verified
// accounts have unique usernames, e-mails (ignoring case) and phones (compared by their
// digits and leading "+"); a registration whose SMS code comes back after a verified account
// took its username, e-mail or phone is refused (409). Login finds the account by the first
// of "username", "email", "phone" in the body, then checks the password (403 "Account not
// verified" before the SMS code), the stamp and the key, then two-factor (401 "require two
// factor: " + the stored phone, and a code by SMS). SMS codes have six
// digits, are single-use and are compared ignoring whitespace. Each login answer carries a
// new bearer token; earlier tokens stay valid. A password-reset request is answered alike
// whether or not an account matches. change_pubkey takes identifier and password like a
// login, a stamp made with the new key, and answers like a login.
//
// Refusals. Every refusal is a non-200 status with {"detail": text}: 401 for credentials,
// tokens and stamps, 403 for rights, 404 for what does not exist (and unknown paths), 405
// for a known path with another method, 409 for conflicts, 413 "Payload Too Large" for an
// upload over 100,000,064 encrypted bytes, 422 for malformed input. JSON is written with
// every non-ASCII character escaped and Content-Type "application/json" without charset.
//
// Files. An upload is checked (every upload header; SingleHash and DoubleHash Base58 texts
// of 32 bytes with DoubleHash the SHA-256 of SingleHash; Salt of 16 bytes; ReqId a
// version-4 UUID not used before; EncryptedFilepath base64; one part "file" with a file
// name) and answered {"reqId", "status": "processing"}; its result follows over the
// WebSocket once the answer is out. The encrypted bytes are pinned under their CIDv1
// ("bafkrei..."), served by GET /ipfs/<cid> (404 text for an unknown one). A transaction,
// in pages, lookups, vault listings and WebSocket results, is {"reqId", "hash" (the double
// hash), "salt", "cid", "fileSizeBytes" (encrypted size), "requestedAt" (ms), "fullpath"
// (always "": the backend never sees a clear path), "encryptedFilepath",
// "encryptionCorrespondingPubkey", "runtimeType": "default"}; a WebSocket result adds
// "shared". Pages list the account's private uploads newest first, 20 a page (settable);
// an upload whose result is still held is not listed yet. A failed result is
// {"reqId", "shared", "error"} and pins nothing. Shared-vault results go to every member.
// The uploader, the vault's owner, and members of a vault whose members may delete may
// rename and unpin a file; bytes are unpinned when no transaction refers to them any more.
//
// Shared vaults. A vault is {"publicKey", "ownerUsername", "encryptedName",
// "encryptedMnemonic" (the requesting member's), "canMembersUpload", "canMembersDelete",
// "memberUsernames" (active members, owner first)}. Only the owner may change it; leaving
// archives the membership, and joining again restores it.
//
// WebSocket. The handshake must carry "Authorization: Bearer <token>" of an account, or it
// is refused with 401. Messages for an account without an open connection wait and go out
// when it connects. The backend ignores frames the client sends.
//
// App store. GET /lookup?bundleId=... answers {"resultCount", "results": [{"bundleId",
// "version"}]}, with no results for an empty bundle id or an empty version.

#include "platform/clock.h"
#include "support/backend_state.h"
#include "support/http_exchange.h"

#include <QObject>
#include <QString>

#include <memory>

namespace vandrel {

class TestBackend : public QObject {
    Q_OBJECT

public:
    // What happens to the result of the next upload.
    enum class UploadOutcome {
        Deliver, // pinned, and the result sent over the WebSocket
        Hold,    // nothing until releaseUploadResults(); then as Deliver
        Drop,    // pinned and listed, but no message is ever sent
        Fail,    // nothing pinned; a failure message is sent
    };

    static inline const QString kWebSocketPath = QStringLiteral("/socket/tx_update");

    // Without a clock the backend keeps its own system clock; pass the tests' clock when the
    // client signs with a fake time.
    explicit TestBackend(Clock* clock = nullptr, QObject* parent = nullptr);
    ~TestBackend() override;

    // Serves on 127.0.0.1; port 0 takes a free port. False when the port cannot be had.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const;      // "http://127.0.0.1:N"
    QString gatewayUrl() const;   // the same server; files at "/ipfs/<cid>"
    QString lookupUrl() const;    // baseUrl() + "/lookup"; the client appends "?bundleId=..."
    QString webSocketUrl() const; // "ws://127.0.0.1:N/socket/tx_update"

    // Accounts, transactions, vaults, page size, app-store version and upload limit.
    backend::BackendState& state();
    // The last SMS code sent to a phone number, or to the phone of an account; empty if none.
    QString lastSmsCode(const QString& phoneOrUsername) const;

    // ----- faults; a path also matches every path below it ("/ipfs" matches "/ipfs/<cid>") -----
    // The next `times` requests to the path get this answer instead of being handled
    // (times < 1: every request until clearFaults()). On the WebSocket path it refuses the
    // handshake.
    void answerNext(const QString& path, const BackendAnswer& answer, int times = 1);
    // The next `times` requests to the path get the answer's status line and headers and then a
    // body that never ends: the answer's body written again and again for as long as the client
    // reads it. With `announcedLength` the headers announce that many bytes instead, and nothing
    // follows them.
    void answerEndlesslyNext(const QString& path, const BackendAnswer& answer,
                             std::optional<qint64> announcedLength = std::nullopt, int times = 1);
    // The next `times` requests to the path get a status line and then header lines without end,
    // for as long as the client reads them.
    void answerWithEndlessHeadNext(const QString& path, int times = 1);
    // The next `times` requests to the path get these bytes as they are, a broken answer as
    // well, and then the connection closes.
    void answerRawThenCloseNext(const QString& path, const QByteArray& bytes, int times = 1);
    // The next requests to the path are read and then the connection is closed unanswered.
    // Qt's client sends a request once more when its connection closes without an answer, so
    // the default closes both the request and its resend: the client sees the failure.
    void closeConnectionNext(const QString& path, int times = 2);
    // The next requests to the path are read and wait, unhandled, until releaseHeld().
    void holdNext(const QString& path, int times = 1);
    int heldCount() const;
    // Handles every waiting request now, in arrival order (stamps are judged by arrival time).
    void releaseHeld();
    void clearFaults();

    // Outcomes are used one per upload, in the order given; Deliver when none is left.
    void setNextUploadOutcome(UploadOutcome outcome, const QString& failure = QStringLiteral("Pinning failed"));
    int heldUploadResultCount() const;
    void releaseUploadResults();

    // ----- WebSocket -----
    void closeWebSockets();
    // A frame for an account's connections (waits for a connection when none is open).
    void sendWebSocketText(const QString& username, const QString& text);
    void sendWebSocketBinary(const QString& username, const QByteArray& bytes);
    int webSocketCount() const;                                // open now
    int webSocketsAccepted() const;                            // ever accepted
    QList<QPair<QString, QString>> sentWebSocketTexts() const; // (username, text), as sent

    // ----- what was received -----
    const QList<ReceivedRequest>& requests() const;
    QList<ReceivedRequest> requestsTo(const QString& path) const;
    void clearRequests();
    // Off for a long-running backend, so it does not keep every upload twice.
    void setRecording(bool on);

signals:
    void requestReceived(const QString& path);
    void requestHeld(const QString& path);
    void smsSent(const QString& phone, const QString& code);
    void uploadAccepted(const QString& reqId);
    void webSocketConnected(const QString& username);
    void webSocketDisconnected(const QString& username);
    void webSocketTextSent(const QString& username, const QString& text);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vandrel

/*
 * Shows one stored file, found by the reqId in the route. A stacked layout shows a spinner until
 * the record can be read. After that it shows a scrolling column of two quick-action tiles, the
 * link panel, a rename field, the size, the hash and DELETE. render runs on changes to the file
 * record, to the auth state and, through downloadState, to the downloaded-file state of the file's
 * CID. It reconfigures the tiles and link panel built once in the constructor, so keyboard focus
 * survives the changes. Download, open and share first stop at a register prompt for a logged-out
 * user, and failures of the actions the user asked for come up through showFailure on the window.
 */
#include "views/screens/details/file_details.h"

#include "models/transaction_decoding.h"
#include "platform/fire_and_forget.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "platform/url_launcher.h"
#include "routes.h"
#include "services/file_service.h"
#include "state/downloaded_file_notifier.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "utils/exceptions.h"
#include "utils/validation.h"
#include "views/components/buttons/detail_action_button.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/pressable_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/centred_column.h"
#include "views/components/cover_layer.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/modals/modal_auth_prompt.h"
#include "views/components/rounded_panel.h"
#include "views/components/spinner.h"
#include "views/components/swipe_back.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

namespace {

constexpr int kColumnWidth = 640;

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    theme::applyText(label, theme::caption().coloured(theme::hintColor()));
    return label;
}

// A rounded panel holding a row, pressable when given something to do.
class Panel : public PressableButton {
public:
    // A default-constructed function gives a panel that does nothing when pressed, as the hash
    // panel and the tiles' own surface are.
    explicit Panel(std::function<void()> onTap) : PressableButton(std::move(onTap))
    {
        setMinimumHeight(56);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme::kGap, 12, theme::kGap, 12);
        row->setSpacing(theme::kGapSmall);
    }
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }
    // The hint follows the row's layout, so the panel grows with what it holds.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the outline lies on pixel centres and the focus pen is not cut
        // at the widget edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(showsFocusRing() ? QPen(theme::color(kSeafoamAccentColor), 1.5) : Qt::NoPen);
        // lighter(112) brightens the fill by 12% under the mouse, but only for panels that set
        // tintsOnHover_; a factor of 100 leaves the colour as it is.
        p.setBrush(theme::color(kBlackberryBackgroundColor).lighter(underMouse() && tintsOnHover_ ? 112 : 100));
        p.drawRoundedRect(r, 12, 12);
    }

    bool tintsOnHover_ = false;
};

// One line of text that fades out at its end when it is too long.
class FadingText : public QLabel {
public:
    explicit FadingText(const QString& key)
    {
        setObjectName(key);
        theme::applyText(this, theme::body());
        setMinimumWidth(40);
        // An ignored horizontal policy keeps a long text from widening the column; the 40-pixel
        // minimum still holds.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        const int advance = fontMetrics().horizontalAdvance(text());
        QColor colour = palette().color(QPalette::WindowText);
        // Text that fits is drawn plainly; only overflowing text gets the fade.
        if (advance <= width()) {
            p.setPen(colour);
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
            return;
        }
        // The fade covers the last 48 pixels. At width 300 the pen goes from full colour at x 252
        // to fully transparent at 300, and the rest of the text is clipped by the rect.
        QLinearGradient fade(width() - 48, 0, width(), 0);
        fade.setColorAt(0, colour);
        colour.setAlpha(0);
        fade.setColorAt(1, colour);
        p.setPen(QPen(QBrush(fade), 1));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The bouncing dots, with the word "Downloading" before them or without it.
QWidget* downloadingWidget(bool withWord)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("DownloadingWidget"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretches on both sides keep the word and the dots centred in the space given.
    row->addStretch();
    if (withWord) {
        auto* word = new QLabel(QStringLiteral("Downloading"));
        theme::applyText(word, theme::body());
        row->addWidget(word);
    }
    row->addWidget(new Spinner(25, theme::color(kMintAccentColor), Spinner::Kind::dots));
    row->addStretch();
    return box;
}

// Gives the focus to `to` if `from` holds it, from the keyboard when it came from there, so
// that its ring stays.
void passFocus(const PressableButton* from, QWidget* to)
{
    if (from->hasFocus()) to->setFocus(from->showsFocusRing() ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

// Shows the failure of a step the user asked for, as an alert on the window. An argument
// error reads as argumentMeaning when the step gives one (a download: the file does not
// decrypt), else as its own message (a rename: the name cannot be used).
void showFailure(QWidget* window, std::exception_ptr failure, const QString& fallback,
                 const std::optional<QString>& argumentMeaning = std::nullopt)
{
    // The handlers are tried in order and the first that matches decides. The fallback stays for
    // an unknown type, for an APIException without a user message, and for an empty message or
    // what().
    QString message = fallback;
    try {
        std::rethrow_exception(failure);
    } catch (const ArgumentError& e) {
        message = argumentMeaning.value_or(e.message());
    } catch (const APIException& e) {
        message = e.userMessage().value_or(fallback);
    } catch (const Exception& e) {
        if (!e.message().isEmpty()) message = e.message();
    } catch (const std::exception& e) {
        if (*e.what()) message = QString::fromUtf8(e.what());
    } catch (...) {}
    showAlertDialog(window, {.body = message});
}

} // namespace

// A quick action, or the dots while the file downloads. Built once: a focus on the action
// waits on the tile during the download and comes back to the action after it.
class ActionTile : public Panel {
public:
    // The tile itself gets no action. The inner button starts empty and is filled by showAction
    // before it is first seen.
    explicit ActionTile(const QString& key)
        : Panel({}), action_(new DetailActionButton(QString(), QString(), {})), dots_(downloadingWidget(false))
    {
        setObjectName(key);
        setMinimumHeight(96);
        row()->addWidget(action_);
        row()->addWidget(dots_);
    }
    void showAction(const QString& label, const QString& iconPath, std::function<void()> onTap)
    {
        action_->setText(label);
        action_->setIconPath(iconPath);
        action_->setOnPressed(std::move(onTap));
        // The button is shown before passFocus, since a hidden widget cannot take the focus back
        // from the tile.
        dots_->hide();
        action_->show();
        passFocus(this, action_);
    }
    void showDots()
    {
        // The focus moves to the tile before the button is hidden, since hiding the focused widget
        // would send the focus elsewhere in the window.
        passFocus(action_, this);
        action_->hide();
        dots_->show();
    }

private:
    DetailActionButton* action_;
    QWidget* dots_;
};

// What lies over the link while it cannot be used yet: a translucent grey veil, or for a
// logged-out user a thicker one that says why. It takes no taps: the panel under it does.
class LinkVeil : public CoverLayer {
public:
    enum class Kind { none, grey, register_ };
    // Hidden until setKind gives it a kind other than none.
    explicit LinkVeil(QWidget* panel) : CoverLayer(panel) { hide(); }
    void setKind(Kind kind)
    {
        kind_ = kind;
        // The object name tells the two veils apart, and Kind::none hides the veil entirely.
        setObjectName(kind == Kind::register_ ? QStringLiteral("DetailUrlRegisterVeil")
                                              : QStringLiteral("DetailUrlVeil"));
        setVisible(kind != Kind::none);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool asksToRegister = kind_ == Kind::register_;
        QPainter p(this);
        // The register veil is almost opaque (alpha 235) so that its sentence reads over the link;
        // the grey one (alpha 110) lets the link show through.
        RoundedPanel{.fill = asksToRegister ? QColor(70, 68, 76, 235) : QColor(120, 120, 120, 110), .radius = 12}.paint(
            p, QRectF(rect()));
        if (!asksToRegister) return;
        p.setPen(theme::color(kRiceTextColor));
        p.setFont(theme::body().weighted(QFont::DemiBold).font());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Register to save file to your account"));
    }

private:
    Kind kind_ = Kind::none;
};

// The link to the stored copy, or the word and dots while the file downloads. Built once, so
// that it keeps the focus while the file's state changes under it.
class LinkPanel : public Panel {
public:
    LinkPanel()
        : Panel({}), text_(new FadingText(QStringLiteral("DetailUrlText"))), downloading_(downloadingWidget(true))
    {
        setObjectName(QStringLiteral("DetailUrlKey"));
        theme::applyText(text_, theme::link());
        row()->addWidget(text_, 1);
        row()->addWidget(downloading_);
        veil_ = new LinkVeil(this);
    }
    void showLink(const QString& text, std::function<void()> onTap, LinkVeil::Kind veil)
    {
        text_->setText(text);
        present(true, std::move(onTap), veil);
    }
    // While the file downloads, the panel has no action and no veil.
    void showDownloading() { present(false, {}, LinkVeil::Kind::none); }

private:
    void present(bool link, std::function<void()> onTap, LinkVeil::Kind veil)
    {
        setOnPressed(std::move(onTap));
        text_->setVisible(link);
        downloading_->setVisible(!link);
        veil_->setKind(veil);
        // Only a veiled link tints on hover; an open link and the downloading state keep the plain
        // fill.
        tintsOnHover_ = veil != LinkVeil::Kind::none;
        update();
    }

    FadingText* text_;
    QWidget* downloading_;
    LinkVeil* veil_;
};

QString FileDetails::pathParam(const QString& reqId)
{
    return routes::details(reqId);
}

QString FileDetails::shownName(const IpfsFile& file)
{
    // A record with a full path shows baseName of that path. An empty path gives the "Could not
    // decrypt file " sentence followed by the CID, or by nothing when no CID can be read.
    if (!file.fullpath().isEmpty()) return baseName(file.fullpath());
    return QStringLiteral("Could not decrypt file ") + getCidFromIpfsFile(file).value_or(QString());
}

FileDetails::FileDetails(Reader read, const RouteMatch& match, QWidget* parent)
    : Screen(read, kKey, parent), reqId_(match.pathParameters.value(QStringLiteral("reqId")))
{
    // Index 0 is the spinner page and index 1 the scrolling body; render switches between them.
    auto* stack = new QStackedLayout(this);
    spinner_ = centredSpinnerPage();
    stack->addWidget(spinner_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("FileDetailListKey"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stack->addWidget(scroll);
    body_ = scroll;

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, theme::kGapLarge);
    auto* columnBox = new QWidget;
    outer->addLayout(centredColumn(columnBox, kColumnWidth));
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);

    auto* header = new QHBoxLayout;
    auto* back = new CustomBackButton([this] { goBack(this); });
    back->setObjectName(QStringLiteral("DetailsBackKey"));
    auto* title = new QLabel(QStringLiteral("Secured File"));
    theme::applyText(title, theme::title());
    header->addWidget(back);
    header->addSpacing(theme::kGapSmall);
    header->addWidget(title);
    header->addStretch();
    column->addLayout(header);
    column->addSpacing(theme::kGap);

    column->addWidget(caption(QStringLiteral("Quick Actions")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(theme::kGap);
    leftTile_ = new ActionTile(QStringLiteral("QuickActionLeftKey"));
    rightTile_ = new ActionTile(QStringLiteral("QuickActionRightKey"));
    actions->addWidget(leftTile_, 1);
    actions->addWidget(rightTile_, 1);
    column->addLayout(actions);
    column->addSpacing(theme::kGapSmall);
    column->addWidget(caption(QStringLiteral("URL")));
    link_ = new LinkPanel;
    column->addWidget(link_);
    column->addSpacing(theme::kGapSmall);

    column->addWidget(caption(QStringLiteral("Filename")));
    // There is no edit callback: the typed name is only read when it is submitted. The
    // placeholder, set by render, shows the current name while the field is empty.
    name_ = new InputField(QString(), {}, QStringLiteral("FileNameKey"),
                           {.hintStyle = {.color = theme::color(kRiceTextColor)},
                            .onFieldSubmitted = [this](const QString& typed) { rename(typed); },
                            .textInputAction = TextInputAction::done});
    column->addWidget(name_);
    column->addSpacing(theme::kGapSmall);

    column->addWidget(caption(QStringLiteral("File Size")));
    size_ = new FadingText(QStringLiteral("FileSizeKey"));
    column->addWidget(size_);
    column->addSpacing(theme::kGapSmall);

    column->addWidget(caption(QStringLiteral("Hash")));
    auto* hashPanel = new Panel({});
    // The hash panel does nothing when pressed, so it takes no focus.
    hashPanel->setFocusPolicy(Qt::NoFocus);
    hash_ = new FadingText(QStringLiteral("FileHashKey"));
    hashPanel->row()->addWidget(hash_, 1);
    hashPanel->row()->addWidget(new AssetImage(QStringLiteral("assets/icons/fileInactive.png"), QSize(22, 22)));
    column->addWidget(hashPanel);
    column->addSpacing(theme::kGapLarge);

    auto* remove = new PillButton({.color = theme::color(kSunsetAccentColor),
                                   .label = QStringLiteral("DELETE"),
                                   .width = kColumnWidth,
                                   .onTap = [this] { confirmDelete(); }});
    remove->setObjectName(QStringLiteral("DeleteFileKey"));
    // Expanding with a zero minimum lets the DELETE pill shrink below its 640-pixel width on a
    // narrow window.
    remove->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    remove->setMinimumWidth(0);
    column->addWidget(remove);
    column->addStretch();
    scroll->setWidget(content);

    SwipeBack::install(this, read);
    // Both watches call render; the direct call below fills the page from the current state.
    watch(singleIpfsFile(reqId_), &FileDetails::render);
    watch(userAuthProvider, &FileDetails::render);
    render();
}

DownloadedFile FileDetails::downloadState(const IpfsFile& file)
{
    // A record with no CID counts as not downloaded, and no downloaded-file state is watched for
    // it.
    const std::optional<QString> cid = getCidFromIpfsFile(file);
    if (!cid) return DownloadedFile::notDownloaded();
    // Subscribes once per CID: while the CID stays the same across renders no further watch is
    // added, and a changed CID gets its own.
    if (watchedCid_ != cid) {
        watchedCid_ = cid;
        watch(downloadedFileProvider(*cid), &FileDetails::render);
    }
    return read()(downloadedFileProvider(*cid)).state();
}

void FileDetails::render()
{
    std::optional<IpfsFile> file;
    // Reading the record may throw; file then stays empty and the spinner shows, as for a record
    // not yet there.
    try {
        file = read()(singleIpfsFile(reqId_));
    } catch (...) {
        // The list in its error state holds no record to show.
    }
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (!file) {
        stack->setCurrentWidget(spinner_);
        return;
    }
    stack->setCurrentWidget(body_);
    const DownloadedFile state = downloadState(*file);
    renderActions(state);
    renderLink(*file, state);
    // The current name is the placeholder, so an empty field shows it and a typed name replaces it
    // only on screen until it is submitted.
    name_->lineEdit()->setPlaceholderText(shownName(*file));
    const std::optional<qint64> bytes = getFileByteSizeFromIpfsFile(*file);
    size_->setText(bytes ? humanReadableBytes(*bytes) : QString());
    hash_->setText(getHashFromIpfsFile(*file).value_or(QString()));
}

// Both tiles follow one state. While loading or downloading, both show dots. With a copy, the left
// tile shares that path and the right one opens it. Any other state shows Download on both.
void FileDetails::renderActions(const DownloadedFile& state)
{
    const auto* copy = std::get_if<DownloadedCopy>(&state.variant());
    const bool busy =
        std::holds_alternative<Loading>(state.variant()) || std::holds_alternative<Downloading>(state.variant());
    for (ActionTile* tile : {leftTile_, rightTile_}) {
        const bool left = tile == leftTile_;
        if (busy) {
            tile->showDots();
        } else if (copy) {
            const QString path = copy->file();
            if (left)
                tile->showAction(QStringLiteral("Share"), QStringLiteral("assets/icons/shareGreenIcon.png"),
                                 [this, path] { shareCopy(path); });
            else
                tile->showAction(QStringLiteral("Open"), QStringLiteral("assets/icons/openGreenIcon.png"),
                                 [this, path] { openCopy(path); });
        } else {
            tile->showAction(QStringLiteral("Download"), QStringLiteral("assets/icons/downloadIcon.png"),
                             [this] { download(); });
        }
    }
}

void FileDetails::renderLink(const IpfsFile& file, const DownloadedFile& state)
{
    const QString text = getUrlForIpfsFile(file);
    // The checks run in this order, so a logged-out user sees the register veil whatever the
    // download state. After that, a copy opens without a veil, and a file not yet downloaded shows
    // the grey veil and downloads on tap. Any other state shows the downloading word and dots.
    if (read()(userAuthProvider).isLoggedOut()) {
        link_->showLink(
            text, [this] { promptIfLoggedOut(QStringLiteral("Register to save your files to your account.")); },
            LinkVeil::Kind::register_);
    } else if (const auto* copy = std::get_if<DownloadedCopy>(&state.variant())) {
        const QString path = copy->file();
        link_->showLink(
            text, [this, path] { openCopy(path); }, LinkVeil::Kind::none);
    } else if (std::holds_alternative<NotDownloaded>(state.variant())) {
        link_->showLink(
            text, [this] { download(); }, LinkVeil::Kind::grey);
    } else {
        link_->showDownloading();
    }
}

bool FileDetails::promptIfLoggedOut(const QString& body)
{
    // True means the prompt is up and the caller must stop.
    if (!read()(userAuthProvider).isLoggedOut()) return false;
    showModalAuthPrompt(this, body);
    return true;
}

void FileDetails::download()
{
    if (promptIfLoggedOut(QStringLiteral(
            "Register to securely store your files in the IPFS cloud and access them from any other device.")))
        return;
    // The record and its CID are read again at tap time, not taken from the last render.
    const std::optional<IpfsFile> file = read()(singleIpfsFile(reqId_));
    const std::optional<QString> cid = file ? getCidFromIpfsFile(*file) : std::nullopt;
    if (!cid) return; // nothing is stored to download
    const Reader read = this->read();
    const QPointer<QWidget> window = this->window();
    // The lambda has no captures and its parameters are copies. A coroutine's parameters live in
    // its frame, so the task still has them after the lambda and the page are gone.
    auto downloadAndOpen = [](Reader read, QPointer<QWidget> window, QString cid) -> QCoro::Task<> {
        try {
            const QString path = co_await read(downloadedFileProvider(cid)).downloadAndDecrypt();
            // The decrypted copy is opened as soon as it is ready.
            read(urlLauncherProvider).openFile(path);
        } catch (...) {
            showFailure(window, std::current_exception(), QStringLiteral("The download failed"),
                        QStringLiteral("Indecipherable file"));
        }
    };
    fireAndForget(downloadAndOpen(read, window, *cid), "Downloading a file");
}

void FileDetails::openCopy(const QString& path)
{
    if (promptIfLoggedOut(QStringLiteral("Register to save your files to your account."))) return;
    read()(urlLauncherProvider).openFile(path);
}

void FileDetails::shareCopy(const QString& path)
{
    if (promptIfLoggedOut(QStringLiteral("Register to store and share files."))) return;
    // Sharing is not awaited, and its failure gets no alert here.
    fireAndForget(read()(ipfsFileProvider).shareFile(path), "Sharing a file");
}

void FileDetails::rename(const QString& typed)
{
    // An empty name would leave the file with its bare extension for a name.
    if (typed.trimmed().isEmpty()) return;
    const std::optional<IpfsFile> file = read()(singleIpfsFile(reqId_));
    const auto* uploaded = file ? std::get_if<UploadedFile>(&file->variant()) : nullptr;
    // Only an uploaded file can be renamed; any other record, or none, makes the submit do
    // nothing.
    if (!uploaded) return;
    const QPointer<QWidget> window = this->window();
    // On success the typed text is cleared so the field falls back to the placeholder. A rejected
    // name shows the error's own message, since no argument meaning is given.
    step(
        read()(ipfsFileProvider).renameUpload(*uploaded, typed), [this](const QString&) { name_->setText({}); },
        [window](std::exception_ptr failure) { showFailure(window, failure, QStringLiteral("Renaming failed")); });
}

void FileDetails::confirmDelete()
{
    showAlertDialog(this, {.title = QStringLiteral("Are You Sure?"),
                           .body = QStringLiteral("This will permanently delete this file"),
                           .isChoice = true,
                           .onPressed = [this] {
                               // The delete is started, not awaited, and the page goes back even
                               // when the record is already gone.
                               if (const std::optional<IpfsFile> file = read()(singleIpfsFile(reqId_)))
                                   deleteFile(*file);
                               goBack(this);
                           }});
}

void FileDetails::deleteFile(const IpfsFile& file)
{
    const Reader read = this->read();
    const QPointer<QWidget> window = this->window();
    const QString reqId = file.reqId();
    // Same shape as the download task: its copies are parameters, so unpinning carries on after
    // the page closes.
    auto unpin = [](Reader read, QPointer<QWidget> window, UploadedFile uploaded) -> QCoro::Task<> {
        try {
            co_await read(ipfsFileProvider).unpin(uploaded, decryptedCopyName(uploaded));
        } catch (...) {
            showFailure(window, std::current_exception(), QStringLiteral("Deleting failed"));
        }
    };
    try {
        // The callback without arguments only forgets the local record. The one given an
        // UnlockedUserAuth unpins an uploaded file or deletes a failed upload, and any other
        // record is left as it is.
        read(userAuthProvider)
            .executeLoggedInOrAnon<void>(
                [&] { fireAndForget(read(ipfsFileProvider).forgetLocalFile(reqId), "Deleting a file"); },
                [&](const UnlockedUserAuth&) {
                    if (const auto* uploaded = std::get_if<UploadedFile>(&file.variant()))
                        fireAndForget(unpin(read, window, *uploaded), "Deleting a file");
                    // A failed upload lives on this device only.
                    else if (std::holds_alternative<FailedUpload>(file.variant()))
                        read(ipfsFileProvider).deleteFile(reqId);
                });
    } catch (const StateError&) {
        // Neither logged out nor unlocked: nothing is deleted.
    }
}

} // namespace vandrel

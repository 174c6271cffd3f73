/*
 * Builds and runs the Send view of a document window. It has a Publish tab, with the server type,
 * the send mode, the language, the description, one tab per server kind and a folder browser, and
 * an RSS Feed tab run by its own controller. Edits go one way: action and controlTextDidChange
 * write them into the document's XmlLocation or the site's homepage, and each ends in changed(),
 * which marks the document edited and checks whether the destination moved. updateGUI goes the
 * other way: it writes the stored settings back into the widgets while _updating is set, and the
 * handlers ignore the signals this raises. Export and test first copy the widgets into the
 * location with storeDestination; they and exportChanges then turn the location into a
 * PublishRequest and hand it to _sender when one is set.
 */
#include "ui/app/ExportController.h"

#include "ui/app/FSBrowser.h"
#include "document/MyDocument.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/WWRSSController.h"
#include "ui/editors/panes/QZHtmlEditor.h"
#include "model/core/DocumentBase.h"
#include "model/site/XmlDescription.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/FittedScrollArea.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/SheetBuilder.h"
#include "platform/SupportPaths.h"
#include "publish/PublishAddress.h"
#include "publish/PublishRequest.h"
#include "publish/PublisherBase.h"
#include "publish/ServerKind.h"
#include "publish/SiteBuilder.h"
#include "publish/XmlLocation.h"
#include "ui/widgets/ScreenText.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QSettings>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shown in the notice by followDestination when the user leaves a destination that was published
// to for one that never was. It is compared by its text to know when to withdraw it.
const QString DestinationChanged = QStringLiteral("The destination changed: the next publication sends the whole site.");

// The fields of a server tab that hold the account and the address.
struct TabFields {
    // Identifier of the server tab. It must match a ServerKind tab string and the identifier given
    // to _exportTab.
    const char* tab;
    // Tags of the tab's user, password and address fields; on the .Mac tab the address field is
    // the folder.
    int user;
    int password;
    int address;
};
// Only the tabs with an account are listed. The folder tab has none, so lookups for it give
// nullptr.
const TabFields ServerTabFields[] = {
    {"mac", PublishTag::MacUser, PublishTag::MacPassword, PublishTag::MacFolder},
    {"webdav", PublishTag::WebDAVUser, PublishTag::WebDAVPassword, PublishTag::WebDAVAddress},
    {"ftp", PublishTag::FtpUser, PublishTag::FtpPassword, PublishTag::FtpServer},
};

// Linear search by tab name. A tab not in the table, such as "folder", gives nullptr, and
// storeDestination then stores no user, password or address.
const TabFields* fieldsOfTab(const char* tab)
{
    for (const TabFields& fields : ServerTabFields) {
        if (qstrcmp(fields.tab, tab) == 0)
            return &fields;
    }
    return nullptr;
}

// The kind of server whose account and address a tab's fields show.
QString kindOfTab(const char* tab, const XmlLocation& where)
{
    const ServerKind* kind = ServerKind::withTab(QLatin1String(tab));
    // An unknown tab gives an empty kind. The location's FTP type is passed along, so the FTP
    // tab's account kind can differ between FTP and SFTP.
    return kind ? XmlLocation::accountKind(kind->type, where.ftpType()) : QString();
}

// The tab whose account field, address field or FTP setting the tag is.
const TabFields* tabOfField(int tag)
{
    for (const TabFields& fields : ServerTabFields) {
        if (tag == fields.user || tag == fields.password || tag == fields.address)
            return &fields;
    }
    // The port belongs to the FTP account, so storeAccount routes a typed port to the FTP tab's
    // kind. Any other tag gives nullptr, and storeAccount then does nothing.
    return tag == PublishTag::FtpPort ? fieldsOfTab("ftp") : nullptr;
}

} // namespace

ExportController::ExportController(MyDocumentWindow* document, QWidget* exportview)
    : QObject(exportview)
    , _document(document)
    , _exportview(exportview)
{
    auto* outer = new QVBoxLayout(exportview);
    _firstTab = new MyTabView(exportview);
    // The tabs ask the room of the page shown: the publish settings, not the
    // feed's list, set how much of the window the Send tab needs.
    _firstTab->setHeightOfShownPage(true);
    outer->addWidget(_firstTab);
    // The settings scroll rather than make the window taller than the
    // screen; the notice and the buttons below them stay in sight.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QWidget;
    new QVBoxLayout(settings);
    auto* scroller = new FittedScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(settings);
    pageLayout->addWidget(scroller);
    _firstTab->addTabViewItem(QStringLiteral("main"), QStringLiteral("Publish"), page);
    auto* feed = new QWidget;
    _firstTab->addTabViewItem(QStringLiteral("rss"), QStringLiteral("RSS Feed"), feed);
    // The feed tab is built and kept by its own controller; updateGUI refreshes it last.
    _rsscontroller = new WWRSSController(document, feed);

    // Order matters: the server tabs must exist before the loop below collects every text field
    // and before the retired-kind loop hides tabs.
    buildGeneral(settings);
    buildServerTabs(settings);
    // Text fields store what is typed as it is typed.
    for (MyTextField* field : exportview->findChildren<MyTextField*>())
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    // Added to page, not to settings, so the notice and the buttons sit below the scroller.
    buildButtons(page);

    // A retired kind (.Mac) is offered only to a site that publishes there
    // already (before the tabs choose: hiding the selected tab selects another).
    for (int index = 0; index < ServerKind::count(); ++index) {
        const ServerKind& kind = ServerKind::at(index);
        // Skips kinds that are not retired, and a retired kind the open site already uses. When
        // location() is null, every retired kind is hidden.
        if (!kind.retired || (location() && location()->serverType() == kind.type))
            continue;
        _exportTab->setTabVisible(_exportTab->indexOfTabViewItemWithIdentifier(QLatin1String(kind.tab)), false);
        // Here the pop-up's row number stands for the server type, as in updateGUI and action. The
        // row is hidden and its item disabled, so it can be neither seen nor picked.
        auto* serverType = qobject_cast<MyPopUpButton*>(lq::viewWithTag(exportview, PublishTag::ServerType));
        if (auto* list = qobject_cast<QListView*>(serverType->view()))
            list->setRowHidden(kind.type, true);
        if (auto* items = qobject_cast<QStandardItemModel*>(serverType->model()))
            items->item(kind.type)->setEnabled(false);
    }
    // The tabs choose the server type as the pop-up does: both show the one stored type.
    connect(_exportTab, &QTabWidget::currentChanged, this, [this](int) {
        // Ignores the tab switch that updateGUI makes when it selects the stored kind's tab;
        // without this, showing the settings would write them back.
        if (_updating)
            return;
        lq::uiFrame(this, "tabView:didSelectTabViewItem:", [&] {
            const ServerKind* kind = ServerKind::withTab(_exportTab->selectedIdentifier());
            if (!kind)
                return;
            // The stored FTP type is kept; only the server type follows the tab.
            changeServerType(kind->type, location()->ftpType());
            changed();
            updateGUI();
        });
    });
    // Addresses are tidied when editing ends, not on each keystroke, because takeAddress may
    // rewrite the stored address and change the notice.
    for (int tag : {PublishTag::WebDAVAddress, PublishTag::FtpServer}) {
        auto* field = qobject_cast<MyTextField*>(lq::viewWithTag(exportview, tag));
        connect(field, &QLineEdit::editingFinished, this, [this, tag] {
            if (!_updating)
                lq::uiFrame(this, "controlTextDidEndEditing:", [&] { tidyAddress(tag); });
        });
    }
    // The destination as it stands now: the reference that followDestination compares later edits
    // with.
    if (location())
        _destination = PublishDestination::of(*location());
    updateGUI();
}

SheetBuilder::Action ExportController::controlAction()
{
    // The callback given to each SheetBuilder that has controls. Text fields go to
    // controlTextDidChange and all other controls go to action; both dispatch on the control's
    // tag.
    return [this](QWidget* sender) {
        if (qobject_cast<MyTextField*>(sender))
            controlTextDidChange(sender);
        else
            action(sender);
    };
}

void ExportController::buildGeneral(QWidget* main)
{
    SheetBuilder general(main, this, controlAction());
    // Each item is a title and a tag, and the tag is the kind's type.
    SheetBuilder::TaggedItems kinds;
    for (int index = 0; index < ServerKind::count(); ++index)
        kinds.append({QString::fromLatin1(ServerKind::at(index).title), ServerKind::at(index).type});
    general.label(QStringLiteral("Server type")).popUp(PublishTag::ServerType, kinds);
    // The tags are the stored export type: 1 sends only the changes, and startExport passes
    // exportType() == 1 as changesOnly.
    general.label(QStringLiteral("Send"))
        .matrix(PublishTag::ExportType, {{QStringLiteral("Only the changes"), 1}, {QStringLiteral("Every file"), 0}}, Qt::Horizontal);
    // The item's place is the language code the pages are written with
    // (0: none), the same list the HTML pane offers.
    SheetBuilder::TaggedItems languages;
    const QStringList& titles = QZHtmlEditor::languageTitles();
    for (int code = 0; code < titles.size(); ++code)
        languages.append({titles.at(code), code});
    general.label(QStringLiteral("Language")).popUp(PublishTag::Language, languages);
    // Typed text goes straight into the homepage's description when the homepage has one.
    general.label(QStringLiteral("Description")).textField(PublishTag::SiteDescription);
}

void ExportController::buildServerTabs(QWidget* main)
{
    _exportTab = new MyTabView;
    // The WebDAV form is shorter than the FTP one: each asks its own height.
    _exportTab->setHeightOfShownPage(true);
    main->layout()->addWidget(_exportTab);
    // Adds an empty page under the identifier. The identifier must match the ServerKind tab string
    // and the TabFields entry, or the tab cannot be found again.
    auto page = [&](const QString& identifier, const QString& label) {
        auto* view = new QWidget;
        _exportTab->addTabViewItem(identifier, label, view);
        return view;
    };
    SheetBuilder mac(page(QStringLiteral("mac"), QStringLiteral(".Mac")), this, controlAction());
    mac.label(QStringLiteral("User")).textField(PublishTag::MacUser);
    mac.label(QStringLiteral("Password")).textField(PublishTag::MacPassword)->setEchoMode(QLineEdit::Password);
    mac.label(QStringLiteral("Folder")).textField(PublishTag::MacFolder);

    SheetBuilder dav(page(QStringLiteral("webdav"), QStringLiteral("WebDAV")), this, controlAction());
    dav.label(QStringLiteral("User")).textField(PublishTag::WebDAVUser);
    dav.label(QStringLiteral("Password")).textField(PublishTag::WebDAVPassword)->setEchoMode(QLineEdit::Password);
    dav.label(QStringLiteral("Address")).textField(PublishTag::WebDAVAddress)
        ->setPlaceholderText(QStringLiteral("https://example.com/folder or example.com:8080/folder"));
    // Stored only when the chosen kind stores Digest; see storeDestination.
    dav.check(PublishTag::WebDAVDigest, QStringLiteral("Digest authentication"));

    // The folder tab holds the browser and has no account, so it is not in ServerTabFields.
    _exportTab->addTabViewItem(QStringLiteral("folder"), QStringLiteral("Folder"), buildFolderPage());

    SheetBuilder ftp(page(QStringLiteral("ftp"), QStringLiteral("FTP")), this, controlAction());
    ftp.label(QStringLiteral("Server")).textField(PublishTag::FtpServer)->setPlaceholderText(QStringLiteral("ftp.example.com"));
    ftp.label(QStringLiteral("User")).textField(PublishTag::FtpUser);
    ftp.label(QStringLiteral("Password")).textField(PublishTag::FtpPassword)->setEchoMode(QLineEdit::Password);
    // Tags 0 and 1 are the stored FTP type; updateGUI shows any non-zero stored value as SFTP.
    ftp.label(QStringLiteral("Type")).popUp(PublishTag::FtpType, {{QStringLiteral("FTP"), 0}, {QStringLiteral("SFTP"), 1}});
    ftp.label(QStringLiteral("Port")).textField(PublishTag::FtpPort)->setPlaceholderText(QStringLiteral("21 for FTP, 22 for SFTP"));
    // While this is checked, updateGUI disables the port field.
    ftp.check(PublishTag::FtpDefaultPort, QStringLiteral("Default port"));
    ftp.label(QStringLiteral("Folder on the server")).textField(PublishTag::FtpFolder)->setPlaceholderText(QStringLiteral("public_html/site"));
}

QWidget* ExportController::buildFolderPage()
{
    auto* folder = new QWidget;
    auto* layout = new QVBoxLayout(folder);
    _fsBrowser = new FSBrowser(folder);
    layout->addWidget(_fsBrowser);
    // A path picked in the browser is stored as it is, replacing a file URL chosen through the
    // panel; the label then shows where the export goes.
    connect(_fsBrowser, &FSBrowser::pathChanged, this, [this](const QString& path) {
        if (_updating)
            return;
        lq::uiFrame(this, "browser:selectRow:", [&] {
            location()->setExportFolder(path);
            changed();
            showExportFolder();
        });
    });
    _exportFolderLabel = lq::plainLabel();
    _exportFolderLabel->setWordWrap(true);
    _exportFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(_exportFolderLabel);
    // No control action is given: these buttons run their own lambdas.
    SheetBuilder buttons(folder, this, {});
    buttons.buttonRow({{QStringLiteral("New Folder"), [this] { runNewFolderSheet(); }},
        {QStringLiteral("Choose Folder…"), [this] { chooseExportFolder(); }}, {}});
    return folder;
}

void ExportController::runNewFolderSheet()
{
    lq::uiFrame(this, "createFolder:", [&] {
        // The name comes from a small sheet; its answer is the name.
        QDialog sheet(_document);
        sheet.setWindowTitle(QStringLiteral("New Folder"));
        SheetBuilder fields(&sheet, this, {});
        MyTextField* name = fields.label(QStringLiteral("Name")).textField(0);
        fields.sheetButtons(&sheet, QStringLiteral("Create"));
        // Only the answer 1 creates the folder; any other answer leaves the folders untouched.
        if (lq::modalHandler().runSheet(&sheet) == 1)
            createFolderNamed(name->text());
    });
}

void ExportController::buildButtons(QWidget* main)
{
    _notice = lq::plainLabel();
    _notice->setWordWrap(true);
    _notice->hide();
    main->layout()->addWidget(_notice);
    SheetBuilder buttons(main, this, {});
    const QList<MyButton*> made = buttons.buttonRow({{QStringLiteral("Test connection"), [this] { testFTPExport(); }},
        {QStringLiteral("Preview"), [this] { previewInBrowserButton(); }}, {},
        {QStringLiteral("Cancel"), [this] { cancelButton(); }}, {QStringLiteral("Export"), [this] { exportButton(); }}});
    // The first button is Test, which updateGUI enables only for kinds that can be tested. The
    // last button, Export, is the default button.
    _testButton = made.first();
    made.last()->setDefault(true);
}

ExportController::~ExportController() = default;

XmlLocation* ExportController::location() const
{
    // May be null; the callers that dereference it need a document with a location.
    return _document->document().location();
}

QString ExportController::sitePath() const
{
    return _document->document().fileName();
}

QString ExportController::fieldText(int tag) const
{
    // Empty when no line edit carries the tag.
    auto* field = qobject_cast<QLineEdit*>(lq::viewWithTag(_exportview, tag));
    return field ? field->text() : QString();
}

void ExportController::setFieldText(int tag, const QString& text)
{
    // Only a different text is set, so a refresh does not move the cursor of the field being typed
    // in.
    if (auto* field = qobject_cast<QLineEdit*>(lq::viewWithTag(_exportview, tag))) {
        if (field->text() != text)
            field->setText(text);
    }
}

QString ExportController::storedExportFolder(const QString& folder)
{
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        return relativeExportFolder(folder);
    return QUrl::fromLocalFile(folder).toString();
}

QString ExportController::exportFolderPath() const
{
    // A stored file URL wins. Otherwise the browser's current path, not the stored value, becomes
    // the destination.
    const QString stored = location()->exportFolder();
    if (PublishAddress::isFileAddress(stored))
        return QUrl(stored).toLocalFile();
    return PublishAddress::folderExportDestination(_fsBrowser->path());
}

void ExportController::showExportFolder()
{
    const QString folder = exportFolderPath();
    // A folder that does not exist yet is shown with a note, because the export makes it.
    const bool made = QFileInfo(folder).isDir();
    _exportFolderLabel->setText(QStringLiteral("Export to: ") + folder + (made ? QString() : QStringLiteral(" (a new folder, made by the export)")));
}

void ExportController::chooseExportFolder()
{
    lq::uiFrame(this, "chooseFolder:", [&] {
        lq::FilePanelRequest request;
        request.window = _document;
        request.title = QStringLiteral("Choose the Folder to Export To");
        request.prompt = QStringLiteral("Choose");
        request.folder = exportFolderPath();
        request.chooseFolder = true;
        const QString chosen = lq::modalHandler().runOpenPanel(request);
        // Empty means the panel was cancelled.
        if (chosen.isEmpty())
            return;
        const QFileInfo folder(chosen);
        // After the alert nothing is stored, and the earlier folder stays.
        if (!folder.isDir() || !folder.isWritable()) {
            lq::runAlert(_document, QStringLiteral("Whoops"),
                chosen + QStringLiteral(" is not a folder you can write to. Choose another one, or make one with the \"New Folder\" button."));
            return;
        }
        // changed() may raise the destination notice; updateGUI then brings the browser and the
        // label into line.
        location()->setExportFolder(storedExportFolder(folder.absoluteFilePath()));
        changed();
        updateGUI();
    });
}

QString ExportController::relativeExportFolder(const QString& stored)
{
    return PublishAddress::relativeExportFolder(stored);
}

void ExportController::exportWebsite()
{
    lq::uiFrame(this, "exportWebsite", [&] {
        // Brings the window to Send and to the Publish tab, and makes the server tabs visible.
        _document->setMainTab(QStringLiteral("Send"));
        _firstTab->selectTabViewItemWithIdentifier(QStringLiteral("main"));
        _exportTab->setVisible(true);
        updateGUI();
    });
}

void ExportController::updateGUI()
{
    lq::uiFrame(this, "updateGUI", [&] {
        XmlLocation* where = location();
        // With no location there is nothing to show, and _updating is left unset.
        if (!where)
            return;
        // While this is set, the handlers ignore every widget signal raised below.
        _updating = true;
        const ServerKind& kind = ServerKind::of(where->serverType());
        // A kind with an empty tab string selects no tab.
        if (*kind.tab)
            _exportTab->selectTabViewItemWithIdentifier(QLatin1String(kind.tab));
        // Each tab shows the account of its own kind of server.
        for (const TabFields& fields : ServerTabFields) {
            const XmlLocation::Account account = where->account(kindOfTab(fields.tab, *where));
            setFieldText(fields.user, account.username);
            setFieldText(fields.password, account.password);
        }
        showAddresses();
        // The port lives in the FTP account, the same one storeAccount writes.
        setFieldText(PublishTag::FtpPort, where->account(kindOfTab("ftp", *where)).port);
        qobject_cast<MyCheckBox*>(lq::viewWithTag(_exportview, PublishTag::WebDAVDigest))->setChecked(where->digest() != 0);
        qobject_cast<MyCheckBox*>(lq::viewWithTag(_exportview, PublishTag::FtpDefaultPort))->setChecked(where->ftpDefault() != 0);
        // The port can be typed only while the default port is off.
        lq::viewWithTag(_exportview, PublishTag::FtpPort)->setEnabled(where->ftpDefault() == 0);
        qobject_cast<MyPopUpButton*>(lq::viewWithTag(_exportview, PublishTag::FtpType))->setCurrentIndex(where->ftpType() == 0 ? 0 : 1);
        qobject_cast<MyPopUpButton*>(lq::viewWithTag(_exportview, PublishTag::ServerType))->setCurrentIndex(where->serverType());
        qobject_cast<MyMatrix*>(lq::viewWithTag(_exportview, PublishTag::ExportType))->selectCellWithTag(where->exportType() == 1 ? 1 : 0);
        // The site's language and description show what is stored, so that
        // a description typed before is not met as an empty field.
        if (XmlSite* site = _document->document().site(); site && site->homepage()) {
            auto* language = qobject_cast<MyPopUpButton*>(lq::viewWithTag(_exportview, PublishTag::Language));
            // A code out of range leaves the pop-up where it was.
            if (site->homepage()->langcode() >= 0 && site->homepage()->langcode() < language->count())
                language->setCurrentIndex(site->homepage()->langcode());
            if (site->homepage()->description())
                setFieldText(PublishTag::SiteDescription, site->homepage()->description()->content());
        }
        // The folders are read anew: one made outside the program shows.
        _fsBrowser->loadColumnZero();
        // A relative folder is put into the browser, and /Desktop is used when setPath fails, e.g.
        // for a folder that no longer exists. A stored file URL leaves the browser as loaded.
        if (!PublishAddress::isFileAddress(where->exportFolder()) && !_fsBrowser->setPath(relativeExportFolder(where->exportFolder())))
            _fsBrowser->setPath(QStringLiteral("/Desktop"));
        showExportFolder();
        _testButton->setEnabled(kind.testable());
        // Cleared before the feed refresh, which runs under its own controller.
        _updating = false;
        _rsscontroller->updateGUI();
    });
    // Cleared again outside the frame: if the body stops before its last step, the flag would stay
    // set and every handler would ignore the user.
    _updating = false;
}

void ExportController::showAddresses(int typing)
{
    // Requires a location.
    const XmlLocation& where = *location();
    // Each tab shows its own address, or the one in use in its form; the
    // field being typed into keeps what is typed.
    for (const TabFields& fields : ServerTabFields) {
        const XmlLocation::Address shown = where.addressFor(kindOfTab(fields.tab, where));
        // typing is the tag of the field being edited. That field is skipped, so its text and
        // cursor stay as typed.
        if (fields.address != typing)
            setFieldText(fields.address, shown.location);
        // The FTP folder field is filled only from the kind that stores FTP settings. Each tab in
        // the table must be known to withTab, because the result is dereferenced.
        if (ServerKind::withTab(QLatin1String(fields.tab))->stores(ServerKind::FtpSettings) && typing != PublishTag::FtpFolder)
            setFieldText(PublishTag::FtpFolder, shown.ftpFolder);
    }
}

void ExportController::changed()
{
    // Every edit path ends here: mark the document edited, then check whether the edit moved the
    // destination.
    _document->document().updateChangeCount(DocumentBase::ChangeDone);
    followDestination();
}

void ExportController::followDestination()
{
    // Each destination has its own record of the last publication, found by
    // the destination itself: nothing moves while the user types.
    if (!location())
        return;
    const PublishDestination now = PublishDestination::of(*location());
    // Same destination: nothing to report.
    if (now == _destination)
        return;
    // Whether the one left was published to is asked now: a publication may
    // have made its record since the user last typed.
    const bool hadRecord = _document->document().wasPublished(_destination);
    _destination = now;
    // The new destination was published to, so the whole-site notice is withdrawn if it is
    // showing; any other notice stays.
    if (_document->document().wasPublished(now)) {
        if (_notice->text() == DestinationChanged)
            setNotice(QString());
        return;
    }
    // Only leaving a published destination for an unpublished one warns. A move between two
    // unpublished destinations says nothing.
    if (hadRecord) {
        setNotice(DestinationChanged);
        _document->document().addActivityString(QStringLiteral("New destination: the whole site is sent next time."));
    }
}

void ExportController::action(QWidget* sender)
{
    lq::uiFrame(this, "action:", [&] {
        if (_updating)
            return;
        XmlLocation* where = location();
        const int tag = lq::widgetTag(sender);
        auto* popUp = qobject_cast<MyPopUpButton*>(sender);
        auto* check = qobject_cast<MyCheckBox*>(sender);
        switch (tag) {
        // The server type comes from the pop-up row, and the stored FTP type is kept.
        case PublishTag::ServerType: changeServerType(popUp->currentIndex(), where->ftpType()); break;
        case PublishTag::ExportType: where->setExportType(qobject_cast<MyMatrix*>(sender)->selectedTag()); break;
        case PublishTag::WebDAVDigest: where->setDigest(check->isChecked() ? 1 : 0); break;
        // The FTP/SFTP switch goes through changeServerType, because the FTP tab's account kind
        // depends on it.
        case PublishTag::FtpType: changeServerType(where->serverType(), popUp->currentIndex()); break;
        case PublishTag::FtpDefaultPort: where->setFtpDefault(check->isChecked() ? 1 : 0); break;
        case PublishTag::Language:
            // Without a site the language is not stored.
            if (XmlSite* site = _document->document().site())
                site->homepage()->setLangcode(popUp->currentIndex());
            break;
        default: break;
        }
        // Runs for every tag, even an unknown one. updateGUI then reshows everything, e.g. the
        // port field's enabled state after Default port is toggled.
        changed();
        updateGUI();
    });
}

void ExportController::controlTextDidChange(QWidget* sender)
{
    lq::uiFrame(this, "controlTextDidChange:", [&] {
        if (_updating)
            return;
        XmlLocation* where = location();
        const QString text = qobject_cast<QLineEdit*>(sender)->text();
        const int tag = lq::widgetTag(sender);
        switch (tag) {
        case PublishTag::MacUser: case PublishTag::WebDAVUser: case PublishTag::FtpUser:
            // storeAccount finds the tab from the tag and edits that tab's account, which need not
            // be the one in use.
            storeAccount(tag, [&](XmlLocation::Account& account) { account.username = text; });
            break;
        case PublishTag::MacPassword: case PublishTag::WebDAVPassword: case PublishTag::FtpPassword:
            storeAccount(tag, [&](XmlLocation::Account& account) { account.password = text; });
            break;
        case PublishTag::MacFolder: case PublishTag::WebDAVAddress: case PublishTag::FtpServer:
            // After storing, showAddresses(tag) refreshes the other address fields and the FTP
            // folder from the location, and leaves the field being typed in alone.
            storeTypedAddress(tag, text);
            showAddresses(tag);
            break;
        case PublishTag::FtpPort: storeAccount(tag, [&](XmlLocation::Account& account) { account.port = text; }); break;
        case PublishTag::FtpFolder:
            where->setFtpFolder(text);
            showAddresses(tag);
            break;
        case PublishTag::SiteDescription:
            // Only an existing description is edited; none is created here.
            if (XmlSite* site = _document->document().site(); site && site->homepage()->description())
                site->homepage()->description()->setContent(text);
            break;
        default: break;
        }
        // Unlike action, no full refresh follows a keystroke. The destination check still runs.
        changed();
    });
}

void ExportController::exportButton()
{
    lq::uiFrame(this, "exportButton:", [&] {
        // Takes the pop-up's type, which storeDestination stores next, rather than the location's.
        const int type = qobject_cast<MyPopUpButton*>(lq::viewWithTag(_exportview, PublishTag::ServerType))->currentIndex();
        // cleanPath makes forms such as /home/u/ and /home/u/Desktop/ compare equal too.
        const QString folder = QDir::cleanPath(exportFolderPath());
        const QString home = QDir::cleanPath(QDir::homePath());
        // Applies only to the folder road, and only to home or Desktop themselves; a folder inside
        // them passes.
        if (ServerKind::of(type).road == PublishRequest::Road::Folder && (folder == home || folder == home + QStringLiteral("/Desktop"))) {
            lq::runAlert(_document, QStringLiteral("Whoops"),
                QStringLiteral("You have chosen to export your website to either your home directory or your Desktop.\t"
                               "This is not a good idea as this will mess up your workspace.\n\n"
                               "To keep things tidy and organized use the \"New Folder\" button to create a folder to export your website to."));
            return;
        }
        startExport();
    });
}

void ExportController::storeFtpSettings()
{
    // Copies the FTP widgets into the location. storeDestination calls this only when the kind
    // stores FTP settings.
    XmlLocation* where = location();
    where->setFtpType(qobject_cast<MyPopUpButton*>(lq::viewWithTag(_exportview, PublishTag::FtpType))->currentIndex());
    where->setFtpPort(fieldText(PublishTag::FtpPort));
    where->setFtpDefault(qobject_cast<MyCheckBox*>(lq::viewWithTag(_exportview, PublishTag::FtpDefaultPort))->isChecked() ? 1 : 0);
    where->setFtpFolder(fieldText(PublishTag::FtpFolder));
}

void ExportController::storeDestination()
{
    // Copies the form into the location for the kind chosen in the pop-up. It must run before
    // requestFor, or the request would use the settings stored earlier.
    XmlLocation* where = location();
    where->setServerType(qobject_cast<MyPopUpButton*>(lq::viewWithTag(_exportview, PublishTag::ServerType))->currentIndex());
    where->setExportType(qobject_cast<MyMatrix*>(lq::viewWithTag(_exportview, PublishTag::ExportType))->selectedTag());
    const ServerKind& kind = ServerKind::of(where->serverType());
    // Only kinds with an account tab store a user, password and address.
    if (const TabFields* fields = fieldsOfTab(kind.tab)) {
        QString user = fieldText(fields->user);
        if (const int at = user.indexOf(QLatin1Char('@')); at >= 0 && kind.stores(ServerKind::UserWithoutDomain)) {
            user = user.left(at);
            setFieldText(fields->user, user);
        }
        where->setUsername(user);
        where->setPassword(fieldText(fields->password));
        where->setLocation(fieldText(fields->address));
    }
    if (kind.stores(ServerKind::Digest))
        where->setDigest(qobject_cast<MyCheckBox*>(lq::viewWithTag(_exportview, PublishTag::WebDAVDigest))->isChecked() ? 1 : 0);
    if (kind.stores(ServerKind::FtpSettings))
        storeFtpSettings();
    // A file URL chosen through the panel is kept; otherwise the browser's path is stored.
    if (kind.stores(ServerKind::ExportFolder) && !PublishAddress::isFileAddress(where->exportFolder()))
        where->setExportFolder(_fsBrowser->path());
    // The values just stored may have moved the destination.
    followDestination();
}

std::optional<PublishRequest> ExportController::requestFor(bool changesOnly)
{
    // Built from the stored location, with the pages read from the site's homepage folder.
    PublishRequest request = PublishRequest::fromLocation(*location(), sitePath() + QStringLiteral("/homepage"), changesOnly);
    // When the request reports destinationChanged, the document is marked edited and the form
    // reshown, before any error is shown.
    if (request.destinationChanged) {
        changed();
        updateGUI();
    }
    // An error ends here with an alert, and the URLs kept below stay those of the last good
    // request.
    if (!request.error.isEmpty()) {
        lq::runAlert(_document, request.errorTitle, request.error);
        return std::nullopt;
    }
    _baseURL = request.baseURL;
    _openURL = request.openURL;
    _passPhrase = request.passPhrase;
    return request;
}

void ExportController::startExport()
{
    lq::uiFrame(this, "startExport", [&] {
        // Order: form to location, then the request, then the save. A bad request or a failed save
        // sends nothing, and the notice is cleared only once the request is good.
        storeDestination();
        const std::optional<PublishRequest> request = requestFor(location()->exportType() == 1);
        if (!request)
            return;
        setNotice(QString());
        if (!_document->saveForPublication())
            return;
        // The window stays on "Send", where the uploader tells how it went.
        if (_sender)
            _sender->publish(*request);
    });
}

bool ExportController::exportChanges()
{
    // Sends only the changes, from the stored settings; the form is not read. Returns false on an
    // error or for a folder destination, and true otherwise, even when no sender is set.
    return lq::uiFrame(this, "exportChanges", [&] {
        const std::optional<PublishRequest> request = requestFor(true);
        if (!request || request->road == PublishRequest::Road::Folder)
            return false;
        if (_sender)
            _sender->publishChanges(*request);
        return true;
    });
}

void ExportController::testFTPExport()
{
    lq::uiFrame(this, "testFTPExport:", [&] {
        // The form is stored first, so the test uses what is typed.
        storeDestination();
        const std::optional<PublishRequest> request = requestFor(true);
        // A folder has no connection to test.
        if (request && request->road != PublishRequest::Road::Folder && _sender)
            _sender->testConnection(*request);
    });
}

void ExportController::setNotice(const QString& line)
{
    // The line takes no room while it has nothing to say.
    _notice->setText(line);
    _notice->setVisible(!line.isEmpty());
}

void ExportController::buildFailed(const QString& why)
{
    // A build failure shows in the notice rather than an alert.
    setNotice(why);
}

void ExportController::publicationRefused(const QString& title, const QString& why)
{
    lq::runAlert(_document, title, why);
}

void ExportController::destinationNeeded()
{
    // A run that needs a destination brings the user to the Send settings.
    exportWebsite();
}

void ExportController::runEnded(const Ending&)
{
    // A run may have made the export folder, and the label then loses its new-folder note.
    lq::uiFrame(this, "runEnded", [&] { showExportFolder(); });
}

void ExportController::previewInBrowserButton()
{
    lq::uiFrame(this, "previewInBrowser:", [&] {
        // The site is saved before it is built or opened; a failed save stops both.
        if (!_document->saveForPublication())
            return;
        // Without a builder, the homepage files on disk are opened as they are.
        if (!_builder) {
            previewInBrowser();
            return;
        }
        setNotice(QStringLiteral("Building the site for the preview…"));
        // On success the notice is cleared and the preview opens; on failure buildFailed shows why
        // in the notice.
        _builder->buildSite(
            [this] {
                setNotice(QString());
                previewInBrowser();
            },
            [this](const QString& why) { buildFailed(why); }, {});
    });
}

void ExportController::previewInBrowser()
{
    lq::uiFrame(this, "previewInBrowser", [&] {
        // Opens the homepage folder that requestFor publishes from.
        lq::openURL(QUrl::fromLocalFile(sitePath() + QStringLiteral("/homepage/index.html")));
    });
}

void ExportController::cancelButton()
{
    // Leaves Send for the editor. Each edit was stored as it was made, so nothing is discarded
    // here.
    lq::uiFrame(this, "cancelButton:", [&] { _document->switchToEditMode(); });
}

void ExportController::createFolderNamed(const QString& name)
{
    lq::uiFrame(this, "createFolderCreate:", [&] {
        // An empty name, a name with a slash, "." and ".." are dropped silently, so the folder is
        // always made directly inside the browsed one.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QStringLiteral("..") || name == QStringLiteral("."))
            return;
        // The browser's root "/" stands for home itself. Browsing /Sites with the name blog makes
        // <home>/Sites/blog and selects /Sites/blog; at / it makes <home>/blog and selects /blog.
        const QString browserPath = _fsBrowser->path() == QStringLiteral("/") ? QString() : _fsBrowser->path();
        const QString made = QDir::homePath() + browserPath + QLatin1Char('/') + name;
        // A name already taken or a failed mkdir leaves everything as it was, without a message.
        if (QFileInfo::exists(made) || !QDir().mkdir(made))
            return;
        // Reloaded so that the new folder is listed before it is selected.
        _fsBrowser->loadColumnZero();
        _fsBrowser->setPath(browserPath + QLatin1Char('/') + name);
    });
}

void ExportController::changeServerType(int type, int ftpType)
{
    XmlLocation* where = location();
    // chooseServerType is called only on a real change, so reselecting the current type or tab
    // leaves the location alone.
    if (type != where->serverType() || ftpType != where->ftpType())
        where->chooseServerType(type, ftpType);
}

void ExportController::storeAccount(int tag, const std::function<void(XmlLocation::Account&)>& change)
{
    // Maps tag to tab and tab to account kind, using the current FTP type, then reads, changes and
    // writes back the whole account. A tag with no tab changes nothing.
    const TabFields* fields = tabOfField(tag);
    if (!fields)
        return;
    const QString kind = kindOfTab(fields->tab, *location());
    XmlLocation::Account account = location()->account(kind);
    change(account);
    location()->keepAccount(kind, account);
}

void ExportController::storeTypedAddress(int tag, const QString& text)
{
    const TabFields* fields = tabOfField(tag);
    // Only WebDAV and FTP addresses are parsed; the .Mac folder gets a default-built
    // PublishAddress.
    const PublishAddress typed = tag == PublishTag::WebDAVAddress ? PublishAddress::fromWebDAV(text)
        : tag == PublishTag::FtpServer                            ? PublishAddress::fromFtpHost(text)
                                                                  : PublishAddress();
    storeAccount(tag, [&](XmlLocation::Account& account) {
        account.location = text;
        // A user and password typed into the address go to the account at
        // once: whatever comes next, a save or another server type before
        // the field is left, the address is never stored with them.
        if (typed.isValid() && typed.hasCredentials()) {
            // The account keeps only the address part, and the user and password fields show the
            // parts taken out of the typed address.
            account.location = PublishAddress::withoutCredentials(text);
            account.username = typed.user();
            account.password = typed.password();
            setFieldText(fields->user, account.username);
            setFieldText(fields->password, account.password);
        }
    });
}

bool ExportController::tidyAddress(int tag)
{
    // A field left after its tab was: its address is kept already.
    if (const TabFields* fields = tabOfField(tag); !fields || kindOfTab(fields->tab, *location()) != location()->accountKindInUse())
        return true;
    // Passes true as the second argument only for the WebDAV field. On success moved tells whether
    // the stored address was rewritten; on failure why holds the reason.
    bool moved = false;
    QString why;
    if (!location()->takeAddress(fieldText(tag), tag == PublishTag::WebDAVAddress, &moved, &why)) {
        // The error is kept so that a later success clears the notice only while it still shows
        // this error, and not a destination notice.
        _addressError = why;
        setNotice(_addressError);
        return false;
    }
    if (!_addressError.isEmpty() && _notice->text() == _addressError)
        setNotice(QString());
    _addressError.clear();
    // Only a moved address counts as an edit and reshows the fields.
    if (moved) {
        changed();
        updateGUI();
    }
    return true;
}

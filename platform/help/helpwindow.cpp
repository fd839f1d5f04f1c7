// The help window on Qt.
#include "platform/help/helpwindow.h"

#include <QApplication>
#include <QCollator>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/help/help.h"

namespace {

// The facility's own page on using help.
const char kHelpForHelpTitle[] = "Hilfe für Hilfe";
// The text describes the buttons wired in the constructor and the keys handled in keyPressEvent,
// so a change there needs a change here too.
const char kHelpForHelpHtml[] = R"(<h2>Hilfe für Hilfe</h2>
<p>Die Hilfe erklärt jedes Fenster, jeden Dialog, jeden Menübefehl und jede Nachricht der
Protokolldienstprogramme. Sie läuft in diesem eigenen Fenster neben dem Programm: das Programm
bleibt bedienbar, während die Hilfe offen ist.</p>
<h3>Hilfe aufrufen</h3>
<ul>
<li><b>F1</b> zeigt die Hilfe zu dem Fenster, Dialog oder Feld, das gerade aktiv ist.</li>
<li>Die Schaltfläche <b>Hilfe</b> in einem Dialog oder einem Nachrichtenfenster zeigt die Hilfe
zu diesem Dialog oder zu dieser Nachricht. Der Dialog bleibt dabei geöffnet.</li>
<li>Im Menü <b>Hilfe</b> des Hauptfensters stehen der Hilfeindex, die erweiterte Hilfe zum
Hauptfenster, diese Seite und die Hilfe für Tasten.</li>
</ul>
<h3>Im Hilfefenster</h3>
<ul>
<li>Links steht der <b>Index</b> aller Hilfethemen in alphabetischer Reihenfolge. Ein Klick oder
die Eingabetaste auf einem Eintrag zeigt das Thema.</li>
<li>Im Feld <b>Suchen</b> über dem Index einige Buchstaben eingeben: der Index zeigt dann nur
die Themen, deren Titel diese Buchstaben enthalten.</li>
<li>Unterstrichene Wörter im Text sind Verweise auf andere Themen; ein Klick zeigt das Thema.</li>
<li><b>Zurück</b> (oder Alt+Links) kehrt zum vorher gezeigten Thema zurück.</li>
<li><b>Schließen</b> oder die Taste Esc schließt das Hilfefenster. Die nächste Hilfeanforderung
öffnet es wieder.</li>
</ul>)";

const char kIndexTitle[] = "Hilfeindex";
const char kMissingTitle[] = "Keine Hilfe vorhanden";
const char kMissingHtml[] =
    "<h2>Keine Hilfe vorhanden</h2><p>Zu diesem Thema enthält die Hilfebibliothek "
    "keinen Text. Wählen Sie ein Thema aus dem Index.</p>";

// Library text is UTF-8; passing the length avoids a second scan for the end.
QString Html(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

// The window has no parent at first, which keeps it independent of the program's windows. The
// index is filled here once and its rows stay for the window's lifetime; filtering only hides
// them. No page is displayed yet, so current_ has to count as 0 until the first show call.
HelpWindow::HelpWindow(const HelpLibrary& library, const QString& title, std::function<void(uint16_t)> shown)
    : QWidget(nullptr, Qt::Window), library_(library), shown_(std::move(shown)) {
    setWindowTitle(title);
    setObjectName("helpWindow");

    filter_ = new QLineEdit;
    filter_->setAccessibleName(QString::fromUtf8("Suchen"));
    filter_->setPlaceholderText(QString::fromUtf8("Teil eines Titels"));
    filter_->setClearButtonEnabled(true);
    index_ = new QListWidget;
    index_->setAccessibleName(QString::fromUtf8(kIndexTitle));
    index_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long titles are elided
    // The index: every panel by title, in German alphabetical order; panel numbers stay hidden.
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<const HelpPanel*> panels;
    for (const auto& [number, panel] : library_.panels) panels.push_back(&panel);
    // The panels arrive in number order from the map, and the stable sort keeps that order for
    // equal titles. The collator places umlauts by German rules, where a plain byte comparison
    // would put them after z.
    std::stable_sort(panels.begin(), panels.end(), [&collator](const HelpPanel* a, const HelpPanel* b) {
        return collator.compare(Html(a->title), Html(b->title)) < 0;
    });
    for (const HelpPanel* panel : panels) {
        // Giving the list as parent both adds the item and makes the list its owner.
        auto* item = new QListWidgetItem(Html(panel->title), index_);
        // The number stored here is what indexChosen and showPage read back; the row position says
        // nothing about the panel.
        item->setData(Qt::UserRole, int(panel->number));
    }

    auto* searchLabel = new QLabel(QString::fromUtf8("&Suchen:"));
    searchLabel->setBuddy(filter_);
    auto* indexLabel = new QLabel(QString::fromUtf8("&Index:"));
    indexLabel->setBuddy(index_);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(searchLabel);
    leftLayout->addWidget(filter_);
    leftLayout->addWidget(indexLabel);
    leftLayout->addWidget(index_);

    browser_ = new QTextBrowser;
    // Without this the browser would try to load "panel:24" as a document by itself. Now a click
    // only emits anchorClicked.
    browser_->setOpenLinks(false);
    browser_->setAccessibleName(QString::fromUtf8("Hilfetext"));

    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(browser_);
    // The text side takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 520});

    back_ = new QPushButton(QString::fromUtf8("&Zurück"));
    back_->setEnabled(false);
    auto* indexButton = new QPushButton(QString::fromUtf8("&Hilfeindex"));
    auto* helpForHelp = new QPushButton(QString::fromUtf8("Hilfe für &Hilfe"));
    auto* close = new QPushButton(QString::fromUtf8("S&chließen"));
    for (QPushButton* button : {back_, indexButton, helpForHelp, close}) button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(indexButton);
    buttons->addWidget(helpForHelp);
    buttons->addStretch(1);
    buttons->addWidget(close);

    // The widgets were created without parents; installing them in this layout makes the window
    // own them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(820, 540);

    connect(filter_, &QLineEdit::textChanged, this, &HelpWindow::filterIndex);
    // Return in the filter opens the first entry still visible. With no match nothing happens.
    connect(filter_, &QLineEdit::returnPressed, this, [this] {
        for (int row = 0; row < index_->count(); ++row) {
            if (!index_->item(row)->isHidden()) {
                indexChosen(index_->item(row));
                return;
            }
        }
    });
    // Activation covers the Enter key and the click signal a single click. One gesture may raise
    // both signals, which is harmless because display records no history when the page stays the
    // same.
    connect(index_, &QListWidget::itemActivated, this, &HelpWindow::indexChosen);
    connect(index_, &QListWidget::itemClicked, this, &HelpWindow::indexChosen);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::linkClicked);
    connect(back_, &QPushButton::clicked, this, &HelpWindow::goBack);
    connect(indexButton, &QPushButton::clicked, this, &HelpWindow::showIndex);
    connect(helpForHelp, &QPushButton::clicked, this, &HelpWindow::showHelpForHelp);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void HelpWindow::showPanel(uint16_t number) {
    // The page is set before the window comes up, so it does not appear with the old text.
    showPage(number, true);
    bringUp();
}

void HelpWindow::showIndex() {
    showPage(kHelpIndexPage, true);
    bringUp();
    // Focus goes to the filter so that typing narrows the index at once.
    filter_->setFocus();
}

void HelpWindow::showHelpForHelp() {
    showPage(kHelpForHelpPage, true);
    bringUp();
}

QString HelpWindow::pageText() const { return browser_->toPlainText(); }

int HelpWindow::indexEntries() const { return index_->count(); }

// All pages go through here, whether asked for by the program, the index, a link or the back
// button. The two reserved numbers are handled before the library is searched.
void HelpWindow::showPage(uint16_t page, bool remember) {
    if (page == kHelpForHelpPage) {
        display(page, QString::fromUtf8(kHelpForHelpTitle), QString::fromUtf8(kHelpForHelpHtml), remember);
        return;
    }
    if (page == kHelpIndexPage) {
        // The index as a page too: every title as a link, for reading and for screen readers.
        QString html = QString::fromUtf8(
                           "<h2>%1</h2><p>Wählen Sie ein Thema aus, oder geben Sie im Feld "
                           "Suchen einen Teil seines Titels ein.</p><ul>")
                           .arg(QString::fromUtf8(kIndexTitle));
        // Walks all rows, including those the filter hides, so the page lists the complete index.
        for (int row = 0; row < index_->count(); ++row) {
            const QListWidgetItem* item = index_->item(row);
            // Panel 24 "Tasten" becomes a list entry linking to panel:24. The title is filled in
            // last, so a percent sign with a digit in it is not taken for a placeholder.
            html += QString("<li><a href=\"panel:%1\">%2</a></li>")
                        .arg(item->data(Qt::UserRole).toInt())
                        .arg(item->text().toHtmlEscaped());
        }
        html += "</ul>";
        display(page, QString::fromUtf8(kIndexTitle), html, remember);
        return;
    }
    auto found = library_.panels.find(page);
    if (found == library_.panels.end()) {
        // Nothing to show: say so, but leave the record of the last page alone.
        browser_->setHtml(QString::fromUtf8(kMissingHtml));
        // current_ and the history stay as they were, and the shown callback is not called.
        pageTitle_ = QString::fromUtf8(kMissingTitle);
        return;
    }
    display(page, Html(found->second.title), Html(PanelToHtml(found->second)), remember);
    // Marks the panel's entry in the index, however the page was reached.
    for (int row = 0; row < index_->count(); ++row) {
        if (index_->item(row)->data(Qt::UserRole).toInt() == page) {
            // Moving the selection from code must not be signalled as if the user had done it.
            const QSignalBlocker blocker(index_);
            index_->setCurrentRow(row);
            break;
        }
    }
}

void HelpWindow::display(uint16_t page, const QString& title, const QString& html, bool remember) {
    // Must run before current_ is overwritten. Showing 24, then 50, then 50 again leaves only 24
    // in the history, since repeating a page adds nothing.
    if (remember && current_ != 0 && current_ != page) history_.push_back(current_);
    back_->setEnabled(!history_.empty());
    current_ = page;
    pageTitle_ = title;
    browser_->setHtml(html);
    // Tells the owner which page is up; the help instance stores it as its last shown panel.
    if (shown_) shown_(page);
}

// With history 24, 50 and page 60 showing, this shows 50 and leaves 24. Page 60 is not kept, so
// there is no way forward again.
void HelpWindow::goBack() {
    if (history_.empty()) return;
    const uint16_t previous = history_.back();
    history_.pop_back();
    current_ = 0;  // going back records no new history
    showPage(previous, false);
    back_->setEnabled(!history_.empty());
}

// Matches anywhere in the title and ignores case: "tast" finds "Tasten". A filter that is empty or
// only blanks shows all entries again.
void HelpWindow::filterIndex(const QString& text) {
    const QString wanted = text.trimmed();
    for (int row = 0; row < index_->count(); ++row) {
        QListWidgetItem* item = index_->item(row);
        item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive));
    }
}

void HelpWindow::indexChosen(QListWidgetItem* item) {
    if (item != nullptr) showPage(uint16_t(item->data(Qt::UserRole).toInt()), true);
}

void HelpWindow::linkClicked(const QUrl& url) {
    // Links of any other scheme are ignored, so the help window opens nothing outside the library.
    if (url.scheme() != "panel") return;
    bool ok = false;
    // For "panel:24" the path is "24". Text that is no number clears ok, and the range check keeps
    // links from reaching the reserved pages.
    const uint number = url.path().toUInt(&ok);
    if (ok && number > 0 && number < kHelpIndexPage) showPage(uint16_t(number), true);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Closing only hides the window, so its page and history are still there at the next
        // request.
        close();
    } else if (event->key() == Qt::Key_F1) {
        showHelpForHelp();
    } else if (event->key() == Qt::Key_Left && (event->modifiers() & Qt::AltModifier)) {
        goBack();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void HelpWindow::bringUp() {
    // Comes before show, because a window outside the modal dialog's family would appear but take
    // no input.
    followModal();
    show();
    raise();
    activateWindow();
}

// A modal dialog blocks every window outside its own family. The help window
// joins the family of the innermost modal dialog while it is open, so that it
// can be read, scrolled and used beside the dialog that asked for help.
void HelpWindow::followModal() {
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing to do if the window already belongs to this dialog, or if there is no dialog now and
    // none before.
    if (modal == this || modal == modal_) return;
    // Only the dialog currently followed is watched, so the filter moves along with modal_.
    if (modal_ != nullptr) modal_->removeEventFilter(this);
    // Position and visibility are read before setParent, which hides the window and may move it.
    const QRect frame = geometry();
    const bool wasVisible = isVisible();
    setParent(modal, Qt::Window);  // null: back to the desktop
    modal_ = modal;
    // The filter tells when the dialog is hidden or closed, which leads to leaveModal.
    if (modal != nullptr) modal->installEventFilter(this);
    if (frame.isValid() && wasVisible) setGeometry(frame);
    if (wasVisible) show();
}

// Makes the window top-level again. As a child of the dialog it would be hidden with it and
// deleted with it.
void HelpWindow::leaveModal() {
    if (modal_ == nullptr) return;
    const bool wasVisible = isVisible();
    const QRect frame = geometry();
    modal_->removeEventFilter(this);
    modal_ = nullptr;
    setParent(nullptr, Qt::Window);
    setGeometry(frame);
    if (wasVisible) show();
    // An outer modal dialog may still be open: ride on that one now.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, once the closing dialog has finished its event and no longer
        // counts as the active modal one. A help window closed in the meantime stays unattached.
        if (isVisible()) followModal();
    });
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // Closing a dialog can bring both events. The first resets modal_, so the second no longer
    // matches.
    if (watched == modal_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // Leave before the dialog goes, so its end does not take the help window along.
        leaveModal();
    }
    // The event is passed on and not swallowed, so the dialog closes as usual.
    return QWidget::eventFilter(watched, event);
}

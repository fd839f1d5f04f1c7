// The help window: a modeless top-level window with the index of all panels
// (with a filter field) beside the page shown. It stays usable while a modal
// dialog or message box is open: it then rides on that dialog as its own
// top-level child and returns to the desktop when the dialog closes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/help/helplibrary.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;
class QUrl;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `shown` learns the number of every page the window shows.
    HelpWindow(const HelpLibrary& library, const QString& title, std::function<void(uint16_t)> shown);

    void showPanel(uint16_t number);
    void showIndex();
    void showHelpForHelp();

    QString pageTitle() const { return pageTitle_; }
    QString pageText() const;
    int indexEntries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void display(uint16_t page, const QString& title, const QString& html, bool remember);
    void showPage(uint16_t page, bool remember);
    void goBack();
    void filterIndex(const QString& text);
    void indexChosen(QListWidgetItem* item);
    void linkClicked(const QUrl& url);
    void bringUp();
    void followModal();
    void leaveModal();

    const HelpLibrary& library_;
    std::function<void(uint16_t)> shown_;
    QLineEdit* filter_ = nullptr;
    QListWidget* index_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    std::vector<uint16_t> history_;
    uint16_t current_ = 0;
    QString pageTitle_;
    QPointer<QWidget> modal_;  // the modal dialog the window rides on, if any
};

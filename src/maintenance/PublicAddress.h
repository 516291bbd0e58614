#pragma once
// "自动获取本机IP": asks the operator's own echo page (the key PublicIpUrl of GetDataBase.ini) for this
// machine's public address. The request runs on the event loop, so the window stays usable while it
// waits, and gives up after a fixed time.
//
// The page connects found() to the server IP field and failed() to a message box (caption
// "工具提示", error icon). On failure the field is left as it was.

#include <QObject>

#include <chrono>
#include <filesystem>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace orvane {

class PublicAddressLookup : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    explicit PublicAddressLookup(QObject* parent = nullptr);

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    bool running() const { return m_reply != nullptr; }

    // Reads the URL from the settings file and sends the request. Ends in exactly one found() or
    // failed(); without a usable URL failed() comes before start returns. While a request is running a
    // further start does nothing and answers false.
    bool start(const std::filesystem::path& settingsFile);

signals:
    void found(const std::string& address);  // GBK
    void failed(const std::string& message); // GBK

private:
    void finish();

    QNetworkAccessManager* m_network;
    QTimer* m_deadline;
    QNetworkReply* m_reply = nullptr;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    bool m_timedOut = false;
};

} // namespace orvane

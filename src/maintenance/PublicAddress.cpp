/*
 * Looks up this machine's public address by fetching the URL set in the settings file and parsing
 * the reply body. start sends one GET and arms a single-shot timer that aborts the reply when it
 * runs out. finish runs on the reply's finished signal, stops the timer, releases the reply and
 * emits exactly one of found or failed.
 */
#include "maintenance/PublicAddress.h"

#include "core/Gbk.h"
#include "maintenance/ZoneSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace orvane {

PublicAddressLookup::PublicAddressLookup(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_deadline(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        // The timer can still fire after finish has cleared m_reply; then there is nothing to
        // abort.
        if (!m_reply) return;
        m_timedOut = true;
        m_reply->abort(); // finished() follows and reports the timeout
    });
}

bool PublicAddressLookup::start(const std::filesystem::path& settingsFile) {
    if (m_reply) return false;
    const auto urlText = publicAddressUrl(settingsFile);
    if (!urlText) {
        emit failed(gbk("GetDataBase.ini中没有设置PublicIpUrl(回显本机IP的网页地址)，无法获取本机IP"));
        return true;
    }
    const QUrl url(QString::fromStdString(gbkToUtf8(*urlText)), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
        emit failed(gbk("PublicIpUrl不是有效的网址：") + *urlText);
        return true;
    }
    // Reset for each request, so an earlier timeout cannot mark this one.
    m_timedOut = false;
    m_reply = m_network->get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::finished, this, &PublicAddressLookup::finish);
    m_deadline->start(m_timeout);
    return true;
}

void PublicAddressLookup::finish() {
    m_deadline->stop();
    QNetworkReply* reply = m_reply;
    // Cleared before any signal is emitted, so running() is already false and a slot may call
    // start again; deleteLater keeps reply readable until this function returns.
    m_reply = nullptr;
    reply->deleteLater();

    // An aborted reply also carries an error, so this is checked first to report the timeout
    // rather than the abort.
    if (m_timedOut) {
        emit failed(gbk("获取本机IP超时，服务器IP未改变"));
        return;
    }
    // An error page (404, 500 …) may well hold brackets of its own; it is never taken for an answer.
    if (reply->error() != QNetworkReply::NoError) {
        emit failed(gbk("获取本机IP失败，服务器IP未改变：") +
                    utf8ToGbk(reply->errorString().toStdString()).value_or(std::string()));
        return;
    }
    const QByteArray body = reply->readAll();
    const auto address = parsePublicAddress(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    if (!address) {
        emit failed(gbk("网页中没有[本机IP]，服务器IP未改变"));
        return;
    }
    emit found(*address);
}

} // namespace orvane

#pragma once
// The page "多区设置": the ACC and MSG folders of up to four zones, the ten settings of one zone read
// from its two config.ini files, and the server IP filled in from the operator's echo page. The page
// only reads; nothing here writes a file or a database.

#include "maintenance/ZoneSettings.h"

#include <QWidget>

#include <array>
#include <memory>

class QLineEdit;

namespace orvane {

class FormBinder;
class PanelContext;
class PublicAddressLookup;

class ZoneSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ZoneSettingsPanel(PanelContext& context, QWidget* parent = nullptr);
    ~ZoneSettingsPanel() override;

    // "读取一区配置" … "读取四区配置", zone from 1 to 4.
    void readZone(int zone);
    // "自动获取本机IP".
    void lookUpAddress();

private:
    QWidget* buildZoneGroup(int zone);
    QWidget* buildSettingsGroup();

    PanelContext& m_context;
    // Per zone: the ACC and MSG folder fields.
    std::array<std::unique_ptr<FormBinder>, kZoneCount> m_zones;
    std::unique_ptr<FormBinder> m_settings; // kZoneFields, in table order
    PublicAddressLookup* m_lookup;
};

} // namespace orvane

#include "Settings.h"

namespace {

QString CaptionOf(const TSettingRow& row)
{
    QString caption = QString::fromUtf8(row.caption);
    if (caption.endsWith(u':'))
        caption.chop(1);
    return u'"' + caption + u'"';
}

} // namespace

TSettings::TSettings()
{
    for (const TSettingRow& row : SettingsCatalogue)
        FSettings.push_back(
            {&row, QLatin1String(row.settingName), CaptionOf(row), row.kind == TControlKind::PasswordEdit});
}

TStoredSettings TSettings::stored() const
{
    TStoredSettings stored;
    for (const TSetting& setting : FSettings)
        stored << TStoredSetting{setting.name, TSettingLabel{setting.caption, setting.masked}};
    return stored;
}

/*
 * Runs the same load and save through the project's reader and writer and through the floor's
 * direct calls. Both sides walk SettingsCatalogue in its order and write the same texts, so a
 * difference in time comes from how the work is done. RemoveGlobalRows and CheckSameSettings
 * prepare such a comparison and are meant to stay outside the timed part.
 */
#include "SettingsSteps.h"

#include "FloorClient.h"

#include "dialog/SettingsCatalogue.h"
#include "ibx/TIBDatabase.h"
#include "storage/SettingsTable.h"

#include <QString>

#include <array>
#include <stdexcept>
#include <string>

namespace {

// Texts to save, made before any timing starts.
std::string savedText(std::size_t index)
{
    return "valore salvato " + std::to_string(index + 1);
}

} // namespace

void LoadWithProject(ibx::TIBDatabase& database)
{
    // One reader serves the whole loop; the floor below starts afresh for each setting.
    TSettingsReader reader(database);
    for (const TSettingRow& setting : SettingsCatalogue)
        reader.Read(QLatin1String(setting.settingName));
}

void LoadWithFloor(isc_db_handle* database)
{
    for (const TSettingRow& setting : SettingsCatalogue)
        floorclient::ReadSetting(database, setting.settingName);
}

void SaveWithProject(ibx::TIBDatabase& database)
{
    // Built on the first call and kept, as QString here and as std::string for the floor, so that
    // later calls convert no text.
    static const auto texts = [] {
        std::array<QString, SettingsCatalogue.size()> texts;
        for (std::size_t index = 0; index < texts.size(); ++index)
            texts[index] = QString::fromStdString(savedText(index));
        return texts;
    }();
    TSettingsWriter writer(database);
    for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index)
        writer.Write(QLatin1String(SettingsCatalogue[index].settingName), texts[index]);
}

void SaveWithFloor(isc_db_handle* database)
{
    static const auto texts = [] {
        std::array<std::string, SettingsCatalogue.size()> texts;
        for (std::size_t index = 0; index < texts.size(); ++index)
            texts[index] = savedText(index);
        return texts;
    }();
    for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index)
        floorclient::WriteSetting(database, SettingsCatalogue[index].settingName, texts[index]);
}

void RemoveGlobalRows(isc_db_handle* database)
{
    // By name, so that an index on NOME serves the delete in a table of a million rows.
    std::string names;
    // The first name opens the list without a comma: names A and B give 'A', 'B'. They are put in
    // unescaped, so a catalogue name must not contain a quote.
    for (const TSettingRow& setting : SettingsCatalogue)
        names += (names.empty() ? "'" : ", '") + std::string(setting.settingName) + "'";
    // UTENTE IS NULL spares the users' rows, which carry the same names.
    floorclient::ExecuteImmediate(database, "DELETE FROM TABX WHERE UTENTE IS NULL AND NOME IN (" + names + ")");
}

void CheckSameSettings(ibx::TIBDatabase& database)
{
    bool anyText = false;
    for (const TSettingRow& setting : SettingsCatalogue) {
        const QString project = ReadSetting(database, QLatin1String(setting.settingName));
        const std::string floor = floorclient::ReadSetting(database.handle(), setting.settingName);
        if (project.toStdString() != floor)
            throw std::runtime_error(std::string("project and floor read different texts for ") + setting.settingName);
        // One text that is not empty is enough; single settings may be empty on both sides.
        anyText = anyText || !floor.empty();
    }
    if (!anyText)
        throw std::runtime_error("the twelve settings read empty: the bench would time no real work");
}

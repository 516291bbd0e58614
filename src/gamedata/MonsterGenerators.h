#pragma once
// The spawn editor: the rows of cq_generator joined with the monster type and the map they place.

#include "gamedata/EditorTable.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The list cells. The monster and the map are shown by name; their ids ride along in hidden cells, so
// a picked row gives back exactly the ids it was read with.
enum GeneratorCell : int {
    kGeneratorId,
    kGeneratorMonsterName,
    kGeneratorMapName,
    kGeneratorBoundX,
    kGeneratorBoundY,
    kGeneratorBoundCx,
    kGeneratorBoundCy,
    kGeneratorGrid,
    kGeneratorMaxPerGen,
    kGeneratorRestSecs,
    kGeneratorNpcType, // hidden
    kGeneratorMapId,   // hidden
    kGeneratorCellCount
};

// The ten form fields, in form order: two rows of five.
enum GeneratorField : int {
    kGenFieldId,
    kGenFieldNpcType,
    kGenFieldMapId,
    kGenFieldBoundX,
    kGenFieldBoundY,
    kGenFieldRestSecs,
    kGenFieldGrid,
    kGenFieldMaxPerGen,
    kGenFieldBoundCx,
    kGenFieldBoundCy,
    kGenFieldCount
};

const EditorTable& generatorTable();

// Every generator whose monster type and map exist, in generator id order.
LoadResult loadGenerators(DatabaseSession& session, const ConnectionSettings& settings, const EditorRowHandler& onRow,
                          const std::atomic<bool>* cancel = nullptr);

// The ten form texts for a picked list row.
FieldTexts fillGeneratorFields(const Cells& row);

std::string buildGeneratorUpdateSql(const FieldTexts& fields, const Escaper& escape);
EditOutcome updateGenerator(DatabaseSession& session, const ConnectionSettings& settings, const FieldTexts& fields);

std::optional<std::string> buildGeneratorDeleteSql(std::string_view id);
EditOutcome deleteGenerator(DatabaseSession& session, const ConnectionSettings& settings, std::string_view id);

} // namespace orvane

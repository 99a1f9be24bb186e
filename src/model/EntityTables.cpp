/*
 * Describes each kind of stored entity as a table: its columns, how a value is read from and
 * written into the object, how a blank object is made and how it is tied to its owner. `all()`
 * hands out the whole list and `of()` picks one table by kind, both from a single static array.
 * Plain fields go through accessors that `field()` derives from a member pointer, while the owner
 * column goes through `ownerOf` and `link`. Accessors and links write members directly, so they
 * neither mark the entity as changed nor emit its signals.
 */
#include "model/EntityTables.h"

#include "model/Clip.h"
#include "model/Marker.h"
#include "model/Project.h"
#include "model/Segment.h"

#include <array>
#include <type_traits>

namespace tarnwick {

namespace {

// Declared without a body, so giving `field()` anything but a pointer to a member fails to
// compile.
template <typename> struct MemberOf;
// Splits the type of a member pointer into its class and its value type. For `&Marker::m_drawing`,
// Class is Marker and Value is whatever type `m_drawing` is declared with, so a column entry need
// not repeat either.
template <typename C, typename V> struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

// Reaches a data member, whose access the table's author had.
template <auto Member> StoreColumn::Field field()
{
    using Class = typename MemberOf<decltype(Member)>::Class;
    using Value = typename MemberOf<decltype(Member)>::Value;
    // Both casts are unchecked: the entity must be of the class that declares the member, which
    // holds while a table's columns are used only on objects of its own kind. Writing bypasses
    // `Entity::assign()`, so setting a column does not put the object among those the next save
    // must write. A variant that cannot be converted gives the type's default, such as 0 for an
    // integer, without an error.
    return {
        [](const Entity &e) { return QVariant::fromValue(static_cast<const Class &>(e).*Member); },
        [](Entity &e, const QVariant &v) { static_cast<Class &>(e).*Member = v.value<Value>(); }};
}

// Serves as `ownerOf` for the two kinds that belong to a clip. T must be the entity's real class,
// because the cast does not check it.
template <typename T> const Entity *clipOf(const Entity &e)
{
    // A null clip stays null when converted to an Entity pointer, so a row without a clip reports
    // no owner.
    return static_cast<const T &>(e).clip();
}

} // namespace

// The tables live in a function-local static: they are built once, on the first call, and other
// threads calling at that moment wait for it to finish.
std::span<const StoreTable> EntityTables::all()
{
    using T = StoredType;
    // Entries must follow the order of `Entity::Kind`, because `of()` uses the kind as the index.
    // Columns with an `addedIn` close each list in rising order, and each is NOT NULL with a
    // default, which SQLite demands when such a column is added to an existing table. A store at
    // minor version 3, for example, has the marker's `isFromCamera` (2) but not its `drawing` (4).
    // Text defaults carry their own quotes, as in 'review', while numbers stand bare. Id and owner
    // columns have no `field`.
    static const std::array<StoreTable, Entity::kKindCount> tables = {
        StoreTable{
            .kind = Entity::Kind::Project,
            .name = "Project",
            .columns =
                {
                    {.name = "id", .type = T::Id},
                    {.name = "date", .type = T::Time, .field = field<&Project::m_date>()},
                    {.name = "libraryPath",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Project::m_libraryPath>()},
                    {.name = "status",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "'review'",
                     .field = {[](const Entity &e) -> QVariant {
                                   // Stored as text and not as the enum's number, so reordering
                                   // ProjectStatus does not change what existing rows mean.
                                   return static_cast<const Project &>(e).statusText();
                               },
                               [](Entity &e, const QVariant &v) {
                                   // Text that `projectStatusFromText()` does not know becomes
                                   // Review, in line with the column's default, so an unfamiliar
                                   // status does not stop the row from being read.
                                   static_cast<Project &>(e).m_status =
                                       projectStatusFromText(v.toString())
                                           .value_or(ProjectStatus::Review);
                               }}},
                    {.name = "isArchived",
                     .type = T::Boolean,
                     .notNull = true,
                     .defaultValue = "0",
                     .field = field<&Project::m_isArchived>()},
                    {.name = "correctsColour",
                     .type = T::Boolean,
                     .notNull = true,
                     .defaultValue = "1",
                     .field = field<&Project::m_correctsColour>(),
                     .addedIn = 3},
                },
            .make = [](QObject *parent) -> Entity * { return new Project({}, {}, parent); },
        },
        StoreTable{
            .kind = Entity::Kind::Clip,
            .name = "Clip",
            .columns =
                {
                    {.name = "id", .type = T::Id},
                    {.name = "title",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Clip::m_title>()},
                    {.name = "studentName",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Clip::m_studentName>()},
                    {.name = "trimInSeconds",
                     .type = T::Integer,
                     .notNull = true,
                     .defaultValue = "0",
                     .field = field<&Clip::m_trimInSeconds>()},
                    {.name = "trimInTimescale",
                     .type = T::Timescale,
                     .notNull = true,
                     .defaultValue = "600",
                     .field = field<&Clip::m_trimInTimescale>()},
                    {.name = "trimOutSeconds",
                     .type = T::Integer,
                     .notNull = true,
                     .defaultValue = "0",
                     .field = field<&Clip::m_trimOutSeconds>()},
                    {.name = "trimOutTimescale",
                     .type = T::Timescale,
                     .notNull = true,
                     .defaultValue = "600",
                     .field = field<&Clip::m_trimOutTimescale>()},
                    {.name = "watchState",
                     .type = T::Boolean,
                     .notNull = true,
                     .defaultValue = "1",
                     .field = field<&Clip::m_watchState>()},
                    {.name = "order",
                     .type = T::Integer,
                     .notNull = true,
                     .defaultValue = "0",
                     .field = field<&Clip::m_order>()},
                    {.name = "project", .type = T::Owner},
                    {.name = "colourMode",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "'auto'",
                     .field = field<&Clip::m_colourMode>(),
                     .addedIn = 3},
                    {.name = "colourStrength",
                     .type = T::Integer,
                     .notNull = true,
                     .defaultValue = "100",
                     .field = field<&Clip::m_colourStrength>(),
                     .addedIn = 3},
                    {.name = "colourParameters",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Clip::m_colourParameters>(),
                     .addedIn = 3},
                },
            .ownerTable = "Project",
            .ownerKind = Entity::Kind::Project,
            .make = [](QObject *parent) -> Entity * { return new Clip({}, {}, 0, parent); },
            .ownerOf = [](const Entity &e) -> const Entity * {
                // The conversion to Entity needs the full definition of Project, which is why its
                // header is included above.
                return static_cast<const Clip &>(e).project();
            },
            .link =
                [](Entity &row, Entity &owner) {
                    // Only the clip's side of the link is set; unlike the links of segments and
                    // markers, this one adds nothing to the owner. The owner must be a Project, as
                    // `ownerKind` says, since the cast is unchecked.
                    static_cast<Clip &>(row).m_project = &static_cast<Project &>(owner);
                },
        },
        StoreTable{
            .kind = Entity::Kind::Segment,
            .name = "Segment",
            .columns =
                {
                    {.name = "id", .type = T::Id},
                    {.name = "filePath",
                     .type = T::Text,
                     .notNull = true,
                     .field = field<&Segment::m_filePath>(),
                     .indexed = true},
                    {.name = "recordingStart",
                     .type = T::Time,
                     .field = field<&Segment::m_recordingStart>()},
                    {.name = "recordingEnd",
                     .type = T::Time,
                     .field = field<&Segment::m_recordingEnd>()},
                    {.name = "chapterIndex",
                     .type = T::Integer,
                     .notNull = true,
                     .field = field<&Segment::m_chapterIndex>()},
                    {.name = "videoCodecType",
                     .type = T::Text,
                     .notNull = true,
                     .field = field<&Segment::m_videoCodecType>()},
                    {.name = "audioSampleRate",
                     .type = T::Real,
                     .notNull = true,
                     .field = field<&Segment::m_audioSampleRate>()},
                    {.name = "audioChannelCount",
                     .type = T::Integer,
                     .notNull = true,
                     .field = field<&Segment::m_audioChannelCount>()},
                    {.name = "isCopied",
                     .type = T::Boolean,
                     .notNull = true,
                     .defaultValue = "1",
                     .field = field<&Segment::m_isCopied>()},
                    {.name = "clip", .type = T::Owner},
                    {.name = "proxyPath",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Segment::m_proxyPath>(),
                     .addedIn = 1},
                    {.name = "cameraModel",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Segment::m_cameraModel>(),
                     .addedIn = 2},
                    {.name = "cameraFirmware",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Segment::m_cameraFirmware>(),
                     .addedIn = 2},
                    {.name = "cameraSerial",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Segment::m_cameraSerial>(),
                     .addedIn = 2},
                },
            .ownerTable = "Clip",
            .ownerKind = Entity::Kind::Clip,
            .make = [](QObject *parent) -> Entity * {
                // The arguments are blanks that the column setters can replace one by one. The new
                // object still has identifier 0 and no context, so it does not count as inserted.
                return new Segment({}, {}, {}, 0, {}, 0, 0, parent);
            },
            .ownerOf = clipOf<Segment>,
            .link =
                [](Entity &row, Entity &owner) {
                    // Both ends are tied here, so that the segment finds its clip and the clip
                    // lists the segment. Setting just one would leave the two disagreeing about
                    // who belongs to whom.
                    auto &segment = static_cast<Segment &>(row);
                    // Relies on the caller passing an object of `ownerKind`; an entity of another
                    // kind would be treated as a Clip without any check.
                    auto &clip = static_cast<Clip &>(owner);
                    segment.m_clip = &clip;
                    // Nothing here looks for an earlier entry, so each segment must be linked
                    // once. The clip's list takes the order in which rows are linked.
                    clip.m_segments.append(&segment);
                },
        },
        StoreTable{
            .kind = Entity::Kind::Marker,
            .name = "Marker",
            .columns =
                {
                    {.name = "id", .type = T::Id},
                    {.name = "timecodeSeconds",
                     .type = T::Integer,
                     .notNull = true,
                     .field = field<&Marker::m_timecodeSeconds>()},
                    {.name = "timecodeTimescale",
                     .type = T::Timescale,
                     .notNull = true,
                     .field = field<&Marker::m_timecodeTimescale>()},
                    {.name = "noteText",
                     .type = T::Text,
                     .notNull = true,
                     .field = field<&Marker::m_noteText>()},
                    {.name = "clip", .type = T::Owner},
                    {.name = "isFromCamera",
                     .type = T::Boolean,
                     .notNull = true,
                     .defaultValue = "0",
                     .field = field<&Marker::m_isFromCamera>(),
                     .addedIn = 2},
                    {.name = "drawing",
                     .type = T::Text,
                     .notNull = true,
                     .defaultValue = "''",
                     .field = field<&Marker::m_drawing>(),
                     .addedIn = 4},
                },
            .ownerTable = "Clip",
            .ownerKind = Entity::Kind::Clip,
            .make = [](QObject *parent) -> Entity * { return new Marker(0, 0, {}, parent); },
            .ownerOf = clipOf<Marker>,
            .link =
                [](Entity &row, Entity &owner) {
                    // Works as for segments, with the marker's own list in the clip. The row must
                    // come from this table's `make`, or at least be a Marker.
                    auto &marker = static_cast<Marker &>(row);
                    auto &clip = static_cast<Clip &>(owner);
                    marker.m_clip = &clip;
                    // Appended in the order of linking, not sorted by timecode, so any other order
                    // has to come from the caller or from a later sort.
                    clip.m_markers.append(&marker);
                },
        },
    };
    // Returning a view of the array is sound because the static outlives the call; the span copies
    // no table.
    return tables;
}

// The reference points into the static array, so callers may keep it.
const StoreTable &EntityTables::of(Entity::Kind kind)
{
    // The enum's values count from 0 without gaps, so Kind::Segment is 2 and selects the third
    // table. There is no bounds check: a new kind needs both a larger `kKindCount` and its entry
    // at the matching place.
    return all()[static_cast<size_t>(kind)];
}

} // namespace tarnwick

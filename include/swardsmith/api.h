/* libswardsmith: the stand-in host as a library, for programs that drive the
 * grass tool themselves (a Blender add-on, a pipeline script). It runs the
 * same session, panel and preset shelf as the `swardsmith` command line, so
 * the same mesh and settings give the same grass in every front end.
 *
 * Plain C. Every call that can fail returns a swardsmith_status; the text of
 * the last failure in the calling thread is swardsmith_last_error(). Nothing
 * is thrown across these calls.
 *
 * Coordinates are the module's: +Y is up. A mesh is a list of points (three
 * doubles each) and polygons given as corner counts plus the corners' point
 * indices, polygon after polygon.
 *
 * The module keeps its settings in one record per process, so only one
 * session may be open at a time. Strings returned by a session stay valid
 * until the next call that changes that session (or its close); strings of a
 * mesh until it changes or is freed. */
#ifndef SWARDSMITH_API_H
#define SWARDSMITH_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SWARDSMITH_API __attribute__((visibility("default")))
#else
#define SWARDSMITH_API
#endif

#define SWARDSMITH_API_VERSION 1

typedef enum swardsmith_status {
  SWARDSMITH_OK = 0,
  SWARDSMITH_CANCELLED = 1,             /* the progress callback cancelled; what was made is kept */
  SWARDSMITH_ERROR_ARGUMENT = 2,        /* a null pointer, an index out of range, a bad array */
  SWARDSMITH_ERROR_MODULE = 3,          /* the module cannot be loaded or refused to start */
  SWARDSMITH_ERROR_NO_POLYGONS = 4,     /* nothing to grow on: the tool says why */
  SWARDSMITH_ERROR_UNKNOWN_CONTROL = 5, /* the panel has no control of that name */
  SWARDSMITH_ERROR_VALUE = 6,           /* the control takes another kind of value, or no such entry */
  SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP = 7,
  SWARDSMITH_ERROR_FILE = 8,   /* a scene file cannot be read or written */
  SWARDSMITH_ERROR_PRESET = 9, /* a preset cannot be stored, found or applied */
  SWARDSMITH_ERROR_BUSY = 10,  /* another session is open */
  SWARDSMITH_ERROR_OUT_OF_MEMORY = 11,
  SWARDSMITH_ERROR_TOOL = 12 /* the tool reported a problem while growing */
} swardsmith_status;

SWARDSMITH_API int swardsmith_api_version(void);
/* The message of the last call in this thread that did not return SWARDSMITH_OK. */
SWARDSMITH_API const char *swardsmith_last_error(void);
/* "ok", "cancelled", "unknown control", ... */
SWARDSMITH_API const char *swardsmith_status_text(int status);

/* ---- Meshes: one layer with its polygons' selection and surfaces and its
 * per-point maps. Used for the ground, the template and the result. */

typedef struct swardsmith_mesh swardsmith_mesh;

SWARDSMITH_API swardsmith_mesh *swardsmith_mesh_new(void); /* null when out of memory */
SWARDSMITH_API void swardsmith_mesh_free(swardsmith_mesh *mesh);

/* Replaces points and polygons; every polygon selected, with no surface, and
 * no maps. corner_total must be the sum of corner_counts; every corner must
 * name a point and every polygon have at least one corner. */
SWARDSMITH_API int swardsmith_mesh_set_geometry(swardsmith_mesh *mesh, const double *points,
                                                size_t point_count, const uint32_t *corner_counts,
                                                size_t polygon_count, const uint32_t *corners,
                                                size_t corner_total);
/* One flag per polygon, non-zero: selected (the tool grows on selected polygons). */
SWARDSMITH_API int swardsmith_mesh_set_selection(swardsmith_mesh *mesh, const uint8_t *selected);
/* One entry per polygon: an index into names, or -1 for no surface. */
SWARDSMITH_API int swardsmith_mesh_set_surfaces(swardsmith_mesh *mesh, const int32_t *surface_of_polygon,
                                                const char *const *names, size_t name_count);
/* A weight map of one value per point; present (null: every point) says which
 * points have a value. A map of the same name is replaced. */
SWARDSMITH_API int swardsmith_mesh_add_weight_map(swardsmith_mesh *mesh, const char *name,
                                                  const float *weights, const uint8_t *present);

/* The first layer of a scene file (.lwo, .obj, or what the importer reads),
 * read as the command line reads it. Mesh files hold a mesh's coordinates as
 * they are, in the file's own frame: no handedness conversion either way, so
 * a mesh written and read again is unchanged. */
SWARDSMITH_API int swardsmith_mesh_read(const char *path, swardsmith_mesh **out);
/* Writes the mesh by the file's extension (.lwo, .obj, .gltf, .glb) as the
 * command line writes its output: whole, or not at all. */
SWARDSMITH_API int swardsmith_mesh_write(const swardsmith_mesh *mesh, const char *path);

SWARDSMITH_API size_t swardsmith_mesh_point_count(const swardsmith_mesh *mesh);
SWARDSMITH_API size_t swardsmith_mesh_polygon_count(const swardsmith_mesh *mesh);
SWARDSMITH_API size_t swardsmith_mesh_corner_total(const swardsmith_mesh *mesh);
/* Copies into caller arrays: 3 doubles per point; corner counts per polygon
 * and corner_total corners; per polygon its surface index (-1 none) and
 * selection flag. */
SWARDSMITH_API int swardsmith_mesh_get_points(const swardsmith_mesh *mesh, double *points);
SWARDSMITH_API int swardsmith_mesh_get_polygons(const swardsmith_mesh *mesh, uint32_t *corner_counts,
                                                uint32_t *corners);
SWARDSMITH_API int swardsmith_mesh_get_surfaces(const swardsmith_mesh *mesh, int32_t *surface_of_polygon);
SWARDSMITH_API int swardsmith_mesh_get_selection(const swardsmith_mesh *mesh, uint8_t *selected);
SWARDSMITH_API size_t swardsmith_mesh_surface_name_count(const swardsmith_mesh *mesh);
SWARDSMITH_API const char *swardsmith_mesh_surface_name(const swardsmith_mesh *mesh, size_t index);

/* The per-point maps: type is the four letters ("TXUV", "WGHT", ...). */
SWARDSMITH_API size_t swardsmith_mesh_map_count(const swardsmith_mesh *mesh);
SWARDSMITH_API int swardsmith_mesh_map_info(const swardsmith_mesh *mesh, size_t index, char type[5],
                                            const char **name, int *dimension);
/* dimension values per point (0 where a point has none); present (may be
 * null) gets 1 per point that has a value. */
SWARDSMITH_API int swardsmith_mesh_get_point_map(const swardsmith_mesh *mesh, const char *type,
                                                 const char *name, float *values, uint8_t *present);
/* dimension values per polygon corner, in corner order: the polygon's own
 * value where it has one (a seam), else the point's. */
SWARDSMITH_API int swardsmith_mesh_get_corner_map(const swardsmith_mesh *mesh, const char *type,
                                                  const char *name, float *values, uint8_t *present);

/* ---- Sessions: the module loaded and its tool running on a scene. */

typedef struct swardsmith_session swardsmith_session;

/* module_path null: swardsmith2.so beside libswardsmith. */
SWARDSMITH_API int swardsmith_open(const char *module_path, swardsmith_session **out);
SWARDSMITH_API void swardsmith_close(swardsmith_session *session);

/* The ground to grow on and the optional template (background; null for
 * none). Both are copied. The tool restarts on the new scene; its settings
 * stay, the density map is chosen again by name: when the new ground lacks
 * it, grow and preview fail with SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP until
 * another map (or none, value 0) is chosen. */
SWARDSMITH_API int swardsmith_set_scene(swardsmith_session *session, const swardsmith_mesh *foreground,
                                        const swardsmith_mesh *background);
/* The preset shelf's directory (default: the command line's shelf). */
SWARDSMITH_API int swardsmith_set_shelf(swardsmith_session *session, const char *directory);
SWARDSMITH_API const char *swardsmith_shelf_directory(swardsmith_session *session);

/* ---- The tool's panel, as its description gives it. A control is named by
 * its label, its data name or its id written "0x8002". */

typedef struct swardsmith_control {
  uint32_t id;
  const char *name;  /* the label */
  const char *kind;  /* the control class: "integer", "distance", "percent", "angle", "float",
                        "iBoolean", "iPopChoice", "vButton", "dThumbnail" */
  const char *group; /* the group (a tab) it is shown in, "" for none */
  int has_value;     /* 0 for buttons and drawn controls */
  int hidden;        /* tool state behind the enable rules */
  int has_range;
  double minimum, maximum, step;
  double default_value; /* the value when this session started the tool first */
  size_t choice_count;  /* pop-up entries, read with swardsmith_control_choice */
} swardsmith_control;

SWARDSMITH_API const char *swardsmith_panel_title(swardsmith_session *session);
SWARDSMITH_API size_t swardsmith_control_count(swardsmith_session *session);
SWARDSMITH_API int swardsmith_control_info(swardsmith_session *session, size_t index,
                                           swardsmith_control *out);
SWARDSMITH_API const char *swardsmith_control_choice(swardsmith_session *session, size_t index,
                                                     size_t choice);
/* Groups in panel order; tab is 1 for a group shown as a tab. */
SWARDSMITH_API size_t swardsmith_group_count(swardsmith_session *session);
SWARDSMITH_API int swardsmith_group_info(swardsmith_session *session, size_t index, const char **label,
                                         size_t *member_count, int *tab);
SWARDSMITH_API uint32_t swardsmith_group_member(swardsmith_session *session, size_t index,
                                                size_t member);
/* Enable rules: the targets (groups stand for their members) are enabled
 * while the controller's value is non-zero. */
SWARDSMITH_API size_t swardsmith_rule_count(swardsmith_session *session);
SWARDSMITH_API int swardsmith_rule_info(swardsmith_session *session, size_t index, uint32_t *controller,
                                        const char **message, size_t *target_count);
SWARDSMITH_API uint32_t swardsmith_rule_target(swardsmith_session *session, size_t index, size_t target);
/* Whether the control is enabled now; message (may be null) gets the
 * disabling rule's message, or "". */
SWARDSMITH_API int swardsmith_control_enabled(swardsmith_session *session, const char *name,
                                              int *enabled, const char **message);

SWARDSMITH_API int swardsmith_get_value(swardsmith_session *session, const char *name, double *value);
/* As typing into the panel: the tool's entry rules apply ("Segmens" 1 becomes
 * 2). Integer controls take whole numbers only; fractions are fractions (0.35,
 * not 35), angles radians, lengths model units. */
SWARDSMITH_API int swardsmith_set_value(swardsmith_session *session, const char *name, double value);
/* A pop-up entry by its label. For "Density map" an unknown label is
 * SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP. */
SWARDSMITH_API int swardsmith_set_choice(swardsmith_session *session, const char *name,
                                         const char *label);

/* ---- Growing */

/* Called as the tool works; return non-zero to cancel (the blades made so far
 * are kept). title is the tool's monitor title. */
typedef int (*swardsmith_progress_fn)(void *user, const char *title, uint64_t done, uint64_t total);

/* "Make grass" on the selected polygons of the scene. SWARDSMITH_OK or
 * SWARDSMITH_CANCELLED, with the grass in swardsmith_result. The scene itself
 * stays as it was given, so the next grow starts from the same ground. */
SWARDSMITH_API int swardsmith_grow(swardsmith_session *session, swardsmith_progress_fn progress,
                                   void *user);
/* The grass of the last grow (null before one), owned by the session. */
SWARDSMITH_API const swardsmith_mesh *swardsmith_result(swardsmith_session *session);
/* Blades made by the last grow. */
SWARDSMITH_API uint64_t swardsmith_result_blades(swardsmith_session *session);
/* "Random seed" 0 asks for a new layout: each grow then draws a seed of its
 * own (the setting stays 0). The seed the last grow drew, which set as
 * "Random seed" grows that layout again; 0 when the settings held a seed. */
SWARDSMITH_API int32_t swardsmith_result_chosen_seed(swardsmith_session *session);

/* The wireframe preview of "Preview grasses" blades: line_count segments of
 * six floats (x0 y0 z0 x1 y1 z1), read with swardsmith_preview_lines. */
SWARDSMITH_API int swardsmith_preview(swardsmith_session *session, size_t *line_count);
SWARDSMITH_API int swardsmith_preview_lines(swardsmith_session *session, float *lines);

/* ---- The preset shelf: NAME.preset with NAME.png, its picture. */

SWARDSMITH_API int swardsmith_preset_list(swardsmith_session *session, size_t *count);
SWARDSMITH_API const char *swardsmith_preset_name(swardsmith_session *session, size_t index);
/* Stores the current settings under name; an existing preset is replaced only
 * when replace is non-zero. */
SWARDSMITH_API int swardsmith_preset_save(swardsmith_session *session, const char *name, int replace);
/* A preset of the shelf (a name) or a .preset file (a path). */
SWARDSMITH_API int swardsmith_preset_apply(swardsmith_session *session, const char *name_or_file);
SWARDSMITH_API int swardsmith_preset_delete(swardsmith_session *session, const char *name);
/* The path of the preset's picture (a 128 x 128 PNG). */
SWARDSMITH_API const char *swardsmith_preset_picture(swardsmith_session *session, const char *name);

#ifdef __cplusplus
}
#endif

#endif

// The contract between the grass module and the modelling host.
//
// Everything the module and a host exchange is declared here: the exported
// module descriptor, the tool records the host fills and calls, the mesh-edit
// operation handed to a build, the wire-drawing access handed to a draw, and the
// global services a host offers by name. The module and the host are built
// separately and meet only through these plain tables of function pointers and
// the one exported descriptor, so nothing here may carry C++ behaviour: plain
// structs, C linkage, fixed-width integers where width matters.
//
// Sections:
//   [Identifiers]     four-letter codes, opaque handles
//   [Module]          descriptor, server records, activation
//   [Mesh edit]       MeshEditOp and its records
//   [Tool]            LWMeshEditTool, LWToolFuncs, tool constants
//   [Wire drawing]    LWWireDrawAccess
//   [Services]        monitor, objects, messages, image utility
//   [State I/O]       LWLoadState, LWSaveState
//   [Preset shelf]    LWShelfFuncs
//   [Panel]           LWXPanelFuncs, the panel description and the hint encoding
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- [Identifiers]

// A four-letter code packed big-end first: LWID_('F','A','C','E').
typedef uint32_t LWID;
#define LWID_(a, b, c, d) \
  ((LWID)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))

#define LWPOLTYPE_FACE LWID_('F', 'A', 'C', 'E')  // ordinary polygon
#define LWPOLTYPE_CURV LWID_('C', 'U', 'R', 'V')  // curve
#define LWPOLTYPE_PTCH LWID_('P', 'T', 'C', 'H')  // subdivision patch
#define LWVMAP_WGHT LWID_('W', 'G', 'H', 'T')     // weight map, dimension 1
#define LWVMAP_TXUV LWID_('T', 'X', 'U', 'V')     // UV map, dimension 2
#define LWPTAG_COLR LWID_('C', 'O', 'L', 'R')     // polygon colour tag
#define LWPTAG_SURF LWID_('S', 'U', 'R', 'F')     // polygon surface tag
#define LWPTAG_PART LWID_('P', 'A', 'R', 'T')     // polygon part tag

typedef struct st_LWPoint *LWPntID;     // a host point, valid during one build
typedef struct st_LWPolygon *LWPolID;   // a host polygon, valid during one build
typedef struct st_EDState *EDStateRef;  // the host's edit state of one build
typedef float LWFVector[3];
typedef double LWDVector[3];

// ---------------------------------------------------------------- [Module]

#define MOD_SYSSYNC 0x04121994u
#define MOD_SYSVER 3u
#define MOD_MACHINE 0x300u

// Tag codes of a server's tag list; the low 16 bits of a text tag give its language.
#define SRVTAG_USERNAME 0x00000u
#define SRVTAG_BUTTONNAME 0x10000u
#define SRVTAG_CMDGROUP 0x20000u
#define SRVTAG_MENU 0x30000u
#define SRVTAG_ENABLE 0x50000u
#define LANGID_USENGLISH 0x0409u

// Service look-up by name; useMode 0 is GFUSE_TRANSIENT. Returns the service's
// table, or null when the host does not offer it.
typedef void *GlobalFunc(const char *serviceName, int useMode);
#define GFUSE_TRANSIENT 0

// Activation results.
#define AFUNC_OK 0
#define AFUNC_BADVERSION 1
#define AFUNC_BADGLOBAL 2

// version: the class version the host offers; local: the class's record to fill
// (an LWMeshEditTool for "MeshEditTool"); serverData: unused by the module.
typedef int ActivateFunc(int version, GlobalFunc *global, void *local, void *serverData);

typedef struct st_ServerTagInfo {
  const char *string;  // "" (never null) ends the list
  uint32_t tag;
} ServerTagInfo;

typedef struct st_ServerRecord {
  const char *className;  // null ends the list
  const char *name;
  ActivateFunc *activate;
  ServerTagInfo *tagInfo;
} ServerRecord;

typedef struct st_ModuleDescriptor {
  uint32_t sysSync;     // MOD_SYSSYNC
  uint32_t sysVersion;  // MOD_SYSVER
  uint32_t sysMachine;  // MOD_MACHINE
  void *(*startup)(void);            // returns a non-null token, or null to refuse loading
  void (*shutdown)(void *token);     // given startup's token
  ServerRecord *serverDefs;          // ends with an all-null record
} ModuleDescriptor;

// The class version of "MeshEditTool" that the module accepts.
#define LWMESHEDITTOOL_VERSION 4

// ---------------------------------------------------------------- [Mesh edit]

// Layer selections of counts and scans.
#define OPLYR_FG 1  // the foreground (active) layers
#define OPLYR_BG 2  // the background layers

// Count modes.
#define EDCOUNT_ALL 0
#define EDCOUNT_SELECT 1

// Flag bits of points and polygons.
#define EDDF_SELECT 1

typedef int EDError;
#define EDERR_NONE 0

typedef struct st_EDPointInfo {
  LWPntID pnt;
  int flags;           // EDDF_SELECT when selected
  double position[3];
  float *vmapVec;      // value in the map chosen by pointVSet, or null when the point has none
} EDPointInfo;

typedef struct st_EDPolygonInfo {
  LWPolID pol;
  int flags;               // EDDF_SELECT when selected
  int numPnts;
  const LWPntID *points;   // numPnts point ids in the polygon's corner order
  const char *surface;
  LWID type;               // LWPOLTYPE_*
} EDPolygonInfo;

// Scan callbacks return EDERR_NONE to go on.
typedef EDError EDPointScanFunc(void *userData, const EDPointInfo *info);
typedef EDError EDPolyScanFunc(void *userData, const EDPolygonInfo *info);

// Handed to the tool's build callback; valid only during that call. Every
// operation takes `state` first.
typedef struct st_MeshEditOp {
  EDStateRef state;
  int (*pointCount)(EDStateRef, int layers, int mode);
  int (*polyCount)(EDStateRef, int layers, int mode);
  EDError (*pointScan)(EDStateRef, EDPointScanFunc *, void *userData, int layers);
  EDError (*polyScan)(EDStateRef, EDPolyScanFunc *, void *userData, int layers);
  // The records stay valid until the next call of the same operation.
  EDPointInfo *(*pointInfo)(EDStateRef, LWPntID);
  EDPolygonInfo *(*polyInfo)(EDStateRef, LWPolID);
  // Writes the unit normal; returns 0 (and writes zeros) when the polygon has none.
  int (*polyNormal)(EDStateRef, LWPolID, double normal[3]);
  LWPntID (*addPoint)(EDStateRef, const double position[3]);
  LWPolID (*addFace)(EDStateRef, const char *surface, int numPnts, const LWPntID *points);
  EDError (*polTag)(EDStateRef, LWPolID, LWID tagType, const char *tag);
  // Sets the point's value in the vertex map (type, name) of dimension dim.
  EDError (*pntVMap)(EDStateRef, LWPntID, LWID type, const char *name, int dim, const float *value);
  // Chooses the vertex map whose values later pointInfo records carry in vmapVec.
  // vmapHandle is unused (pass null); returns an opaque map handle or null.
  void *(*pointVSet)(EDStateRef, void *vmapHandle, LWID type, const char *name);
  // Sets the point's value inside one polygon (a discontinuous value).
  EDError (*pntVPMap)(EDStateRef, LWPntID, LWPolID, LWID type, const char *name, int dim,
                      const float *value);
} MeshEditOp;

// ---------------------------------------------------------------- [Wire drawing]

#define LWWIRE_SOLID 0
#define LWWIRE_ABSOLUTE 0

typedef struct st_LWWireDrawAccess {
  void *data;
  void (*moveTo)(void *data, const LWFVector position, int lineStyle);
  void (*lineTo)(void *data, const LWFVector position, int coordinateSystem);
} LWWireDrawAccess;

// ---------------------------------------------------------------- [Tool]

#define LWT_TEST_NOTHING 0
#define LWT_TEST_UPDATE 1
#define LWT_TEST_REJECT 3

#define LWT_EVENT_DROP 0
#define LWT_EVENT_RESET 1
#define LWT_EVENT_ACTIVATE 2

#define LWT_DIRTY_WIREFRAME 1
#define LWT_DIRTY_HELPTEXT 2

typedef struct st_LWToolEvent LWToolEvent;  // the host's event record; the module never reads it
typedef struct st_LWXPanel *LWXPanelID;

typedef struct st_LWToolFuncs {
  void (*done)(void *instance);
  void (*draw)(void *instance, LWWireDrawAccess *);
  const char *(*help)(void *instance, LWToolEvent *);
  int (*dirty)(void *instance);  // LWT_DIRTY_* bits
  int (*count)(void *instance, LWToolEvent *);
  // handle and adjust share one signature so that one function can serve both;
  // the host passes a null position to adjust.
  int (*handle)(void *instance, LWToolEvent *, int handleIndex, LWDVector position);
  int (*start)(void *instance, LWToolEvent *);
  int (*adjust)(void *instance, LWToolEvent *, int handleIndex, LWDVector position);
  int (*down)(void *instance, LWToolEvent *);
  void (*move)(void *instance, LWToolEvent *);
  void (*up)(void *instance, LWToolEvent *);
  void (*event)(void *instance, int code);  // LWT_EVENT_*
  LWXPanelID (*panel)(void *instance);
} LWToolFuncs;

// The record the host hands to activation for the "MeshEditTool" class. The
// host supplies `tool` pointing at a table it owns; the module fills it.
typedef struct st_LWMeshEditTool {
  void *instance;
  LWToolFuncs *tool;
  int (*test)(void *instance);                          // LWT_TEST_*
  const char *(*build)(void *instance, MeshEditOp *);   // error text or null
  void (*end)(void *instance, int keep);
} LWMeshEditTool;

// ---------------------------------------------------------------- [Services]

#define LWMONITOR_SERVICE "LWM: Dynamic Monitor"
#define LWOBJECTFUNCS_SERVICE "Scene Objects 3"
#define LWXPANEL_SERVICE "LWXPanel"
#define LWMESSAGEFUNCS_SERVICE "Info Messages 2"
#define LWSHELFFUNCS_SERVICE "LWShelfFuncs"
#define LWIMAGEUTIL_SERVICE "Image Utility"

typedef struct st_LWMonitor {
  void *data;
  void (*init)(void *data, unsigned int total);
  int (*step)(void *data, unsigned int increment);  // non-zero: the user cancelled
  void (*done)(void *data);
} LWMonitor;

typedef struct st_LWMonitorFuncs {
  LWMonitor *(*create)(const char *title, const char *text);  // null when none can be shown
  void (*destroy)(LWMonitor *);
} LWMonitorFuncs;

typedef struct st_LWObjectFuncs {
  int (*numVMaps)(LWID type);
  const char *(*vmapName)(LWID type, int index);  // the host keeps the text alive
} LWObjectFuncs;

typedef struct st_LWMessageFuncs {
  void (*info)(const char *line1, const char *line2);
  void (*error)(const char *line1, const char *line2);
} LWMessageFuncs;

// Image buffers. Pixel type LWPT_RGBFP: three floats per pixel, red, green, blue.
// Reads and writes outside the image are ignored (a read then leaves the pixel as given).
#define LWPT_RGBFP 4
typedef struct st_LWPixmap *LWPixmapID;

typedef struct st_LWImageUtil {
  LWPixmapID (*create)(int width, int height, int pixelType);
  void (*destroy)(LWPixmapID);
  void (*setPixel)(LWPixmapID, int x, int y, const void *pixel);
  void (*getPixel)(LWPixmapID, int x, int y, void *pixel);
} LWImageUtil;

// ---------------------------------------------------------------- [State I/O]

// The host's state reader and writer. Each call passes the reader's or
// writer's own data handle, the address of `count` values and the count; it
// returns the number of values transferred (fewer when the data end).
typedef struct st_LWLoadState {
  void *readData;
  int (*readI4)(void *readData, int32_t *values, int count);
  int (*readFP)(void *readData, float *values, int count);
} LWLoadState;

typedef struct st_LWSaveState {
  void *writeData;
  void (*writeI4)(void *writeData, const int32_t *values, int count);
  void (*writeFP)(void *writeData, const float *values, int count);
} LWSaveState;

// ---------------------------------------------------------------- [Preset shelf]

typedef struct st_LWShelfClient *LWShelfCltID;

typedef int LWShelfLoadOkFunc(void *userData);
// presetName: the preset being applied or stored, for information only.
typedef void LWShelfLoadFunc(void *userData, const LWLoadState *, const char *presetName,
                             void *reserved);
typedef void LWShelfSaveFunc(void *userData, const LWSaveState *, const char *presetName,
                             void *reserved);

typedef struct st_LWShelfFuncs {
  LWShelfCltID (*subscribe)(const char *title, const char *subtitle, void *userData, int flags,
                            LWShelfLoadOkFunc *, LWShelfLoadFunc *, LWShelfSaveFunc *);
  void (*unsubscribe)(LWShelfCltID);
  void (*open)(LWShelfCltID);
  int (*isOpen)(LWShelfCltID);
  void (*close)(LWShelfCltID);
  // Adds a preset with a copy of the picture; obtains its data through the
  // client's save callback. parms: a null-terminated list of texts, or null.
  int (*addPreset)(LWShelfCltID, LWPixmapID picture, const char **parms);
} LWShelfFuncs;

// ---------------------------------------------------------------- [Panel]

#define LWXP_VIEW 1     // a view panel: values are read and written through the data callbacks
#define LWXPRC_NONE 0   // data-set results
#define LWXPRC_DRAW 2   // redraw the panel's controls

typedef struct st_LWXPanelControl {
  uint32_t cid;           // 0 ends the list
  const char *label;
  const char *ctrlclass;  // "vButton", "dThumbnail", "iPopChoice", "integer", "distance",
                          // "percent", "iBoolean", "angle", "float"
} LWXPanelControl;

typedef struct st_LWXPanelDataDesc {
  uint32_t vid;           // 0 ends the list
  const char *name;
  const char *datatype;   // "integer": int32_t; "float": double; "vButton", "dThumbnail": no value
} LWXPanelDataDesc;

// Returns the address of the value of vid in the instance, or null when it has none.
typedef void *LWXPanelGetFunc(void *instance, uint32_t vid);
// value: the address of the new value (int32_t or double by the data type). Returns LWXPRC_*.
typedef int LWXPanelSetFunc(void *instance, uint32_t vid, void *value);

typedef void LWXPanelBtnClickFunc(LWXPanelID, uint32_t cid);
typedef void LWXPanelDestroyNotifyFunc(void *panelData);
typedef struct st_LWXPDrArea *LWXPDrAreaID;
typedef void LWXPanelDrawFunc(LWXPanelID, uint32_t cid, LWXPDrAreaID area, int width, int height);

typedef struct st_LWXPDrawFuncs {
  // A line in the drawing area from (x0, y0) to (x1, y1), y downwards, in a
  // shade of the host's palette.
  void (*drawLine)(LWXPDrAreaID area, int paletteIndex, int x0, int y0, int x1, int y1);
} LWXPDrawFuncs;

// Hint encoding. A hint list is a flat array of LWXPanelHint tokens: each hint
// is its role code followed by that role's values, and the whole list ends
// with XPH_END. A token is an integer, a text (const char *), a list of texts
// (const char *const *, null-terminated) or a callback, all held as intptr_t;
// xpText, xpTexts and xpFunc make them. "ids..." below is a list of control
// ids ended by 0. The layout of every role:
//
//   XPH_LABEL,        id, text, 0          title of the panel (id 0) or label of a group
//   XPH_BUTNOTIFY,    id, LWXPanelBtnClickFunc
//   XPH_DIVADD,       id, 0                divider after the control
//   XPH_STRLIST,      id, texts, 0         entries of a pop-up
//   XPH_GROUP,        groupId, ids...      members of a group, in display order
//   XPH_TABS,         tabsId, groupIds...  a tab set, one tab per group
//   XPH_DESTROYNOTIFY LWXPanelDestroyNotifyFunc, 0
//   XPH_ENABLEMSG_IF, id, message, 0, 0, ids...
//                     the listed controls (a group stands for its members) are
//                     enabled while the value of id is non-zero; otherwise
//                     disabled, showing the message
//   XPH_MINMAXSTEP,   id, min, max, step   integer bounds the control observes
//   XPH_DRAWAREA,     id, 0, flags         configuration of a drawn control; flag
//                                          XPDRAW_LARGE asks for a large square
//                                          area, none for the host's default size
//   XPH_DRAWFUNC,     id, LWXPanelDrawFunc
//   XPH_HIDE,         id, -1, 0, 0         keeps the control out of view
typedef intptr_t LWXPanelHint;

#define XPH_END 0
#define XPH_LABEL 1
#define XPH_BUTNOTIFY 2
#define XPH_DIVADD 3
#define XPH_STRLIST 4
#define XPH_GROUP 5
#define XPH_TABS 6
#define XPH_DESTROYNOTIFY 7
#define XPH_ENABLEMSG_IF 8
#define XPH_MINMAXSTEP 9
#define XPH_DRAWAREA 10
#define XPH_DRAWFUNC 11
#define XPH_HIDE 12

#define XPDRAW_LARGE 0x100000

typedef struct st_LWXPanelFuncs {
  LWXPanelID (*create)(int panelType, LWXPanelControl *controls);  // null on failure
  void (*destroy)(LWXPanelID);
  void (*describe)(LWXPanelID, LWXPanelDataDesc *data, LWXPanelGetFunc *, LWXPanelSetFunc *);
  void (*hint)(LWXPanelID, uint32_t id, LWXPanelHint *hints);  // id 0: hints for the whole panel
  void (*viewRefresh)(LWXPanelID);  // re-read every value through the get callback
  LWXPDrawFuncs *drawf;
} LWXPanelFuncs;

#ifdef __cplusplus
}  // extern "C"
#endif

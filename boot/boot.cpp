// The boot sequence: from an empty process to a root context holding every
// native, operator, datatype word, constant and the system object, then the
// boot scripts in their fixed order.
#include "boot/boot.h"
#include "boot/packed_boot.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "boot/resources.h"
#include "boot/version.h"
#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/compiled.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/guard.h"
#include "eval/library_fast.h"
#include "loader/load.h"
#include "loader/packed_form.h"
#include "natives/convert.h"
#include "natives/native.h"
#include "rude/face_fields.h"

namespace {

struct DatatypeWord {
  const char* word;
  int code;
};
const DatatypeWord kDatatypeWords[] = {
    {"none!", 0}, {"logic!", 2}, {"integer!", 3}, {"decimal!", 4}, {"char!", 5}, {"tuple!", 6},
    {"pair!", 7}, {"string!", 8}, {"binary!", 9}, {"block!", 10}, {"paren!", 16}, {"word!", 11},
    {"set-word!", 12}, {"get-word!", 13}, {"lit-word!", 14}, {"refinement!", 15}, {"path!", 17},
    {"file!", 18}, {"url!", 19}, {"email!", 20}, {"issue!", 21}, {"tag!", 22}, {"object!", 23},
    {"function!", 24}, {"native!", 25}, {"datatype!", 27}, {"error!", 28}, {"time!", 29}, {"date!", 30},
    {"money!", 31}, {"image!", 32}, {"series!", 10}, {"number!", 3}, {"any-type!", 0}, {"bitset!", 34},
    {"event!", 0}, {"port!", 0}, {"struct!", 40}, {"library!", 38}, {"any-string!", 8}, {"hash!", 10},
    {"list!", 10}, {"map!", 10}, {"symbol!", 11}, {"typeset!", 10}, {"lit-path!", 37}, {"set-path!", 35},
    {"get-path!", 36}, {"action!", 25}, {"routine!", 39}, {"vector!", 33}, {"end!", 0}, {"unset!", 1},
    {"op!", 26}, {"date!", 30}, {"any-block!", 10}, {"any-function!", 24}};

void set_root(const char* name, const Value* v) { context_set(g_root, intern_symbol(name), v); }

Value* root_value(const char* name) { return context_get(g_root, intern_symbol(name)); }

// The symbols of the packed boot form, interned at its first use.
const int32_t* packed_symbols() {
  static const std::vector<int32_t> syms = unpack_symbols(g_packed_boot->symbols);
  return syms.data();
}

// Row is the native's index in the native table, where its packed spec is.
void register_native(const NativeRow* r, int row) {
  Value spec = g_packed_boot && row < g_packed_boot->native_count
                   ? unpack_loaded(g_packed_boot->native_specs[row], packed_symbols())
                   : load_text(r->spec ? r->spec : "");
  Func* f = make_native_record(&spec, r);
  f->name = intern_symbol(r->name);
  Value v;
  set_func_value(&v, f);
  set_root(r->name, &v);
}

void reregister(const char* name) {
  int i = find_native_index(name);
  if (i >= 0) register_native(&native_row(i), i);
}

void set_constants() {
  Value v;
  set_logic(&v, true); set_root("true", &v);
  set_logic(&v, false); set_root("false", &v);
  set_none(&v); set_root("none", &v);
  set_char(&v, 10); set_root("newline", &v);
  set_char(&v, 9); set_root("tab", &v);
  v = make_string("\r\n"); set_root("crlf", &v);
  set_char(&v, 32); set_root("space", &v);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  struct { const char* name; const char* chars; } sets[] = {
      {"digit", "0123456789"}, {"alpha", letters}, {"letter", letters},
      {"upper", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, {"lower", "abcdefghijklmnopqrstuvwxyz"},
      {"hex", "0123456789ABCDEFabcdef"}, {"whitespace", " \t\r\n"},
      {"punct", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"}, {"crlf-chars", "\r\n"}};
  for (auto& s : sets) {
    // Built as charset builds them from text.
    Value text = make_string(s.chars);
    v = new_bitset();
    charset_into(&v, &text);
    set_root(s.name, &v);
  }
}

Context* new_object_context(Context* parent) {
  Context* c = new_context(parent);
  return c;
}

void obj_set(Context* c, const char* name, const Value* v) { context_set(c, intern_symbol(name), v); }

// The first parts numbers of the version as a tuple.
Value version_tuple(int parts) {
  Value full = load_text(kVersion).ser->cells[0];
  Value v;
  set_tuple(&v, full.bytes, parts < full.extra ? parts : full.extra);
  return v;
}

void make_initial_system() {
  Context* sys = new_object_context(g_root);
  Value v;
  v = version_tuple(3); obj_set(sys, "version", &v);
  v = make_word("core"); obj_set(sys, "product", &v);
  uint8_t platform[] = {0, 3, 1};
  set_tuple(&v, platform, 3); obj_set(sys, "platform", &v);
  set_none(&v); obj_set(sys, "options", &v); obj_set(sys, "standard", &v);
  set_object(&v, sys);
  set_root("system", &v);
}

void complete_system() {
  Value* sysv = root_value("system");
  if (!sysv || sysv->type != T_OBJECT) return;
  Context* sys = sysv->ctx;
  Value v;
  set_object(&v, g_root); obj_set(sys, "words", &v);

  Context* script = new_object_context(g_root);
  v = make_string("./", T_FILE); obj_set(script, "path", &v);
  v = make_block(); obj_set(script, "args", &v);
  v = make_string("Untitled"); obj_set(script, "title", &v);
  Value* standard = context_get(sys, intern_symbol("standard"));
  Value* std_script = (standard && standard->type == T_OBJECT) ? context_get(standard->ctx, intern_symbol("script")) : nullptr;
  if (std_script && std_script->type == T_OBJECT) {
    // A copy of the standard script header object.
    Context* c = new_context(g_root, std_script->ctx->count + 1);
    for (int32_t i = 0; i < std_script->ctx->count; i++) context_add(c, std_script->ctx->syms[i], &std_script->ctx->vals[i]);
    set_object(&v, c);
  } else if (std_script) {
    v = *std_script;
  } else {
    set_none(&v);
  }
  obj_set(script, "header", &v);
  set_none(&v); obj_set(script, "parent", &v);
  set_object(&v, script); obj_set(sys, "script", &v);

  Context* options = new_object_context(g_root);
  set_none(&v); obj_set(options, "boot", &v);
  v = make_string("./"); obj_set(options, "home", &v);
  v = make_block(); obj_set(options, "args", &v);
  set_none(&v); obj_set(options, "script", &v);
  set_logic(&v, false); obj_set(options, "quiet", &v);
  // Keep options that the boot spec's system object already set (such as
  // binary-base) so scripts find them under system/options.
  Value* old = context_get(sys, intern_symbol("options"));
  if (old && old->type == T_OBJECT) {
    for (int32_t i = 0; i < old->ctx->count; i++)
      if (context_find(options, old->ctx->syms[i]) < 0) context_add(options, old->ctx->syms[i], &old->ctx->vals[i]);
  }
  set_object(&v, options); obj_set(sys, "options", &v);

  v = version_tuple(5); obj_set(sys, "version", &v);
  v = version_tuple(3); obj_set(sys, "core", &v);
  v = load_text(kBuildDate).ser->cells[0]; obj_set(sys, "build", &v);
  v = make_word("Rude"); obj_set(sys, "product", &v);
}

void export_standard_objects() {
  Value* sysv = root_value("system");
  if (!sysv || sysv->type != T_OBJECT) return;
  Value* standard = context_get(sysv->ctx, intern_symbol("standard"));
  if (!standard || standard->type != T_OBJECT) return;
  for (const char* name : {"face", "feel", "error", "port", "para", "font", "sound"}) {
    Value* f = context_get(standard->ctx, intern_symbol(name));
    if (f) set_root(name, f);
  }
}

void build_default_face() {
  Value v, none;
  set_none(&none);
  Context* feel = new_object_context(g_root);
  for (const char* n : {"detect", "over", "engage", "redo"}) obj_set(feel, n, &none);
  Context* face = new_object_context(g_root);
  v = make_block(); obj_set(face, "pane", &v);
  set_object(&v, feel); obj_set(face, "feel", &v);
  set_pair(&v, 0, 0); obj_set(face, "offset", &v);
  set_pair(&v, 100, 100); obj_set(face, "size", &v);
  v = make_string(""); obj_set(face, "text", &v);
  uint8_t black[] = {0, 0, 0};
  set_tuple(&v, black, 3); obj_set(face, "color", &v);
  for (const char* n : {"image", "draw", "effect", "font", "para", "edge", "data", "rate", "actors"}) obj_set(face, n, &none);
  for (const char* n : {"options", "flags", "state"}) { v = make_block(); obj_set(face, n, &v); }
  for (const char* n : {"parent", "action", "alt-action"}) obj_set(face, n, &none);
  Value facev, feelv;
  set_object(&facev, face);
  set_object(&feelv, feel);
  set_root("face", &facev);
  set_root("feel", &feelv);
  Value* sysv = root_value("system");
  if (sysv && sysv->type == T_OBJECT) {
    Value* standard = context_get(sysv->ctx, intern_symbol("standard"));
    if (standard && standard->type == T_OBJECT) {
      obj_set(standard->ctx, "face", &facev);
      obj_set(standard->ctx, "feel", &feelv);
    }
  }
}

const char* boot_text(const char* name) {
  const BootResource* r = find_boot_resource(name);
  return r ? r->text : "";
}

// A boot script as loading its text makes it: unpacked when the program
// carries it packed.
Value boot_block(const char* name) {
  for (const PackedScript* p = g_packed_boot ? g_packed_boot->scripts : nullptr; p && p->name; p++)
    if (!std::strcmp(p->name, name)) return unpack_loaded(p->data, packed_symbols());
  return load_text(boot_text(name));
}

// The Rude scripts that are kept as text until a layout needs them.
const char* const kDeferredRudeScripts[] = {"56-styles.k", "58-dialect.k"};

void set_rude_field(const char* name, const Value* v) {
  Value* sysv = root_value("system");
  if (!sysv || sysv->type != T_OBJECT) return;
  Value* rude = context_get(sysv->ctx, intern_symbol("rude"));
  if (rude && rude->type == T_OBJECT) obj_set(rude->ctx, name, v);
}

// The graphics, draw and Rude scripts run bound: every word bound to the
// root context. Unbound words are looked up from the current context, so a
// library function would otherwise find a caller's local of the same name
// in place of the global it means.
void run_boot_script(const char* name, bool bound = false) {
  Value blk = boot_block(name);
  if (bound) bind_block(blk.ser, g_root, true);
  Value out;
  do_block_current(&out, &blk);
  g_exit_signal = EXIT_NONE;
}

}  // namespace

const PackedBoot* g_packed_boot = nullptr;

const BootResource* find_boot_resource(const char* name) {
  for (const BootResource* r = kBootResources; r->name; r++)
    if (!std::strcmp(r->name, name)) return r;
  return nullptr;
}

void run_module(const Value* block, const char* name) {
  Value out;
  KelvoError error;
  if (eval_guarded(&out, block, STOP_ERRORS, &error) == ENDED_BY_ERROR) {
    std::fflush(stdout);
    std::fprintf(stderr, "** module %s stopped: %s %s %s\n", name, error.id.c_str(),
                 error.arg1 ? error.arg1->c_str() : "", error.arg2 ? error.arg2->c_str() : "");
  }
  g_exit_signal = EXIT_NONE;
}

void boot_interpreter() {
  read_compile_mode();
  read_eval_settings();
  g_root = new_context(nullptr, 1024);
  g_current = g_root;
  set_none(&g_return_slot);

  // A name that occurs in more than one row is the first row's. The infix
  // operators are bound by the boot spec block, which lists them once.
  for (int i = 0; i < native_count(); i++)
    if (find_native_index(native_row(i).name) == i) register_native(&native_row(i), i);
  Value v;
  for (const DatatypeWord& d : kDatatypeWords) {
    set_datatype(&v, d.code);
    set_root(d.word, &v);
  }
  Value types = make_block(41);
  for (int code = 0; code <= 40; code++) {
    set_datatype(&v, code);
    series_append_cell(types.ser, &v);
  }
  set_root("datatypes", &types);
  set_constants();
  make_initial_system();

  // The boot spec block: its first four sections are evaluated in turn.
  Value spec = boot_block("00-boot-spec.k");
  Value result;
  do_block_current(&result, &spec);
  if (result.type == T_BLOCK) {
    for (int32_t i = result.pos, n = 0; i < result.ser->len && n < 4; i++, n++) {
      Value section = result.ser->cells[i];
      if (section.type != T_BLOCK) continue;
      Value out;
      do_block_current(&out, &section);
    }
    for (const char* name : {"forall", "forskip", "round"}) reregister(name);
    complete_system();
    export_standard_objects();
    build_default_face();
    run_boot_script("10-mezzanine.k");
    note_library_functions();
    run_boot_script("20-protocols.k");
    run_boot_script("30-graphics.k", true);
    run_boot_script("40-draw.k", true);
    // "Rude and Layout" is kept in one file per topic (50-... to 59-...),
    // run in name order, except the styles and the layout dialect: their
    // text goes into system/rude/library and is read on first use.
    Value deferred = make_block();
    for (const BootResource* r = kBootResources; r->name; r++) {
      if (r->name[0] != '5') continue;
      bool later = false;
      for (const char* name : kDeferredRudeScripts) later |= !std::strcmp(r->name, name);
      if (!later) {
        run_boot_script(r->name, true);
        continue;
      }
      Value text = make_string(std::string_view(r->text, r->size));
      series_append_cell(deferred.ser, &text);
    }
    set_rude_field("library", &deferred);
    if (!std::getenv("QX_SKIP_RUDE")) {
      Value desk = boot_block("60-desktop.k");
      bind_block(desk.ser, g_root, true);
      run_module(&desk, "Rude Desktop");
      for (const char* name : {"alert", "unview", "request-file"}) reregister(name);
    }
    store_screen_size();
    for (const char* name : {"round", "forall", "forskip", "exists?", "rename", "delete", "with", "size?", "dir?",
                             "make-dir", "clean-path", "split-path", "dirize", "suffix?", "apply"})
      reregister(name);
    const char* extra = std::getenv("QX_EXTRA_MODULE");
    if (extra && *extra) {
      Value blk = load_file(resolve_script_path(extra));
      if (blk.type == T_BLOCK) run_module(&blk, extra);
    }
  }
}

// Objects: contexts wrapped in object! cells, made from spec blocks.
#pragma once
#include "core/value.h"

// make object! spec: a new context (parent: the current one) with self,
// the spec's set-words as fields, and the spec evaluated inside it.
void make_object(Value* out, const Value* spec);
// make proto spec: fields copied (series copied, functions rebound), then
// the spec evaluated as for make_object.
void clone_object(Value* out, Context* proto, const Value* spec);
Context* clone_context(Context* proto);
// with proto spec: a clone whose spec is read as a dialect (word value
// pairs and set-word expressions).
void with_object(Value* out, Context* proto, const Value* spec);
// Adds the spec's top-level set-words as fields and binds the spec to obj.
void bind_spec_words(Context* obj, const Value* spec);

// Listings that leave out self.
void object_words(Value* out, Context* c);
void object_values(Value* out, Context* c);
void object_body(Value* out, Context* c);

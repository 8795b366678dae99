/* A small shared library that the foreign-function tests call: echoing
   arguments, filling and returning structs, returning null texts. The
   struct layouts need no padding, so packed and C layouts agree. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

struct point {
  int32_t x;
  int32_t y;
  double weight;
  const char* label;
};

struct node {
  int32_t value;
  int32_t pad;
  struct node* next;
};

int32_t echo_int(int32_t a) { return a; }
int32_t first_of_two(int32_t a, int32_t b) { (void)b; return a; }
int32_t sum_many(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h) {
  return a + b + c + d + e + f + g + h;
}
char echo_char(char c) { return c; }
int32_t negate_logic(int32_t b) { return !b; }
const char* echo_text(const char* s) { return s; }
const char* null_text(void) { return NULL; }
int32_t text_length(const char* s) { return s ? (int32_t)strlen(s) : -1; }

/* Changes the caller's text in place, as C code writing into a buffer does. */
void upcase_in_place(char* s) {
  for (; *s; s++)
    if (*s >= 'a' && *s <= 'z') *s = (char)(*s - 32);
}

void fill_point(struct point* p, int32_t x, int32_t y) {
  p->x = x;
  p->y = y;
  p->weight = 0.25;
  p->label = "filled";
}

double point_weight(const struct point* p) { return p ? p->weight : -1; }
int32_t point_sum(const struct point* p) { return p ? p->x + p->y : -1; }
int32_t label_length(const struct point* p) { return p && p->label ? (int32_t)strlen(p->label) : -1; }

static struct point origin = {3, 4, 1.5, "origin"};
struct point* get_origin(void) { return &origin; }
struct point* no_point(void) { return NULL; }

/* Sums a list through its next pointers. */
int32_t list_sum(const struct node* n) {
  int32_t total = 0;
  for (; n; n = n->next) total += n->value;
  return total;
}

/* Counts calls, so a test can see that a refused call never arrived. */
static int32_t calls;
int32_t count_call(int32_t a) { (void)a; return ++calls; }
int32_t call_count(void) { return calls; }

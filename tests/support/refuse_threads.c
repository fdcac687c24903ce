/* Loaded into the client by end-to-end tests (LD_PRELOAD): while the file
 * named by VELQUIN_TEST_REFUSE_THREADS exists, no new thread can be made, as
 * on a machine out of threads; the file "<that file>.refused" tells that one
 * was refused. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef int (*create_function)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static void say_refused(const char* refuse) {
  char refused[PATH_MAX];
  if (snprintf(refused, sizeof refused, "%s.refused", refuse) >= (int)sizeof refused) return;
  int marker = open(refused, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (marker >= 0) close(marker);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  static create_function real;
  if (!real) real = (create_function)dlsym(RTLD_NEXT, "pthread_create");
  const char* refuse = getenv("VELQUIN_TEST_REFUSE_THREADS");
  if (refuse && *refuse && access(refuse, F_OK) == 0) {
    say_refused(refuse);
    return EAGAIN;
  }
  return real(thread, attributes, start, argument);
}

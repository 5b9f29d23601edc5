// Our interior-point layer: the calls the library makes of an interior-point engine,
// with our own declarations.  The engine behind them is built in this folder.
#pragma once

typedef int MSKrescodee;   // response code: 0 is success
typedef int MSKstreamtypee;

struct MskEnv;
struct MskTask;
typedef MskEnv *MSKenv_t;
typedef MskTask *MSKtask_t;

typedef void (*MSKexitfunc)(void *handle, const char *file, int line, const char *msg);
typedef void (*MSKstreamfunc)(void *handle, const char *text);

enum { MSK_RES_OK = 0, MSK_RES_ERR_SPACE = 1051, MSK_RES_ERR_PARAM_NAME = 1205,
       MSK_RES_ERR_NULL_ENV = 1060, MSK_RES_ERR_NULL_TASK = 1061 };
enum { MSK_STREAM_LOG = 0, MSK_STREAM_MSG = 1, MSK_STREAM_ERR = 2, MSK_STREAM_WRN = 3 };

MSKrescodee MSK_makeenv(MSKenv_t *env, void *usrptr, void *mallocfunc, void *freefunc,
                        const char *dbgfile);
MSKrescodee MSK_initenv(MSKenv_t env);
MSKrescodee MSK_deleteenv(MSKenv_t *env);
MSKrescodee MSK_putexitfunc(MSKenv_t env, MSKexitfunc exitfunc, void *handle);
MSKrescodee MSK_linkfunctoenvstream(MSKenv_t env, MSKstreamtypee whichstream, void *handle,
                                    MSKstreamfunc func);
MSKrescodee MSK_maketask(MSKenv_t env, int maxnumcon, int maxnumvar, MSKtask_t *task);
MSKrescodee MSK_deletetask(MSKtask_t *task);
MSKrescodee MSK_getnadouparam(MSKtask_t task, const char *paramname, double *parvalue);
MSKrescodee MSK_getversion(int *major, int *minor, int *build, int *revision);

// Raises a fatal error in the engine: the installed exit function is called.  The
// library's handler reports it to the host and never ends the process.
void msk_raise_fatal(MSKenv_t env, const char *file, int line, const char *msg);

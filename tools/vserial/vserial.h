#pragma once

// A serial library with the calls and types of libserialport's public API, whose ports are
// simulated units: every "<name>.sock" Unix-domain socket in $TW_VSERIAL_DIR (default
// /tmp/tarnwell-vserial) is a port named by the socket's full path. Loading it in place of
// libserialport (LIBSERIALPORT_PATH) runs the whole program against simulated units.
//
// Declared here from the library's documented interface; only the calls the tool uses exist.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#define VSERIAL_ENUM_INT : int
#else
#define VSERIAL_ENUM_INT
#endif

#define VSERIAL_API __attribute__((visibility("default")))

enum sp_return VSERIAL_ENUM_INT {
    SP_OK = 0,
    SP_ERR_ARG = -1,
    SP_ERR_FAIL = -2,
    SP_ERR_MEM = -3,
    SP_ERR_SUPP = -4,
};

enum sp_mode VSERIAL_ENUM_INT { SP_MODE_READ = 1, SP_MODE_WRITE = 2, SP_MODE_READ_WRITE = 3 };
enum sp_event VSERIAL_ENUM_INT { SP_EVENT_RX_READY = 1, SP_EVENT_TX_READY = 2, SP_EVENT_ERROR = 4 };
enum sp_buffer VSERIAL_ENUM_INT { SP_BUF_INPUT = 1, SP_BUF_OUTPUT = 2, SP_BUF_BOTH = 3 };
enum sp_parity VSERIAL_ENUM_INT {
    SP_PARITY_INVALID = -1,
    SP_PARITY_NONE = 0,
    SP_PARITY_ODD = 1,
    SP_PARITY_EVEN = 2,
    SP_PARITY_MARK = 3,
    SP_PARITY_SPACE = 4,
};
enum sp_flowcontrol VSERIAL_ENUM_INT {
    SP_FLOWCONTROL_NONE = 0,
    SP_FLOWCONTROL_XONXOFF = 1,
    SP_FLOWCONTROL_RTSCTS = 2,
    SP_FLOWCONTROL_DTRDSR = 3,
};
enum sp_dtr VSERIAL_ENUM_INT { SP_DTR_INVALID = -1, SP_DTR_OFF = 0, SP_DTR_ON = 1, SP_DTR_FLOW_CONTROL = 2 };

struct sp_port;
struct sp_port_config;
struct sp_event_set
{
    void *handles;
    enum sp_event *masks;
    unsigned int count;
};

VSERIAL_API enum sp_return sp_list_ports(struct sp_port ***list_ptr);
VSERIAL_API char *sp_get_port_name(const struct sp_port *port);
VSERIAL_API void sp_free_port_list(struct sp_port **ports);
VSERIAL_API enum sp_return sp_get_port_by_name(const char *portname, struct sp_port **port_ptr);
VSERIAL_API void sp_free_port(struct sp_port *port);
VSERIAL_API char *sp_get_port_description(const struct sp_port *port);

VSERIAL_API enum sp_return sp_open(struct sp_port *port, enum sp_mode flags);
VSERIAL_API enum sp_return sp_close(struct sp_port *port);

VSERIAL_API enum sp_return sp_new_config(struct sp_port_config **config_ptr);
VSERIAL_API void sp_free_config(struct sp_port_config *config);
VSERIAL_API enum sp_return sp_set_config(struct sp_port *port, const struct sp_port_config *config);
VSERIAL_API enum sp_return sp_set_config_baudrate(struct sp_port_config *config, int baudrate);
VSERIAL_API enum sp_return sp_set_config_bits(struct sp_port_config *config, int bits);
VSERIAL_API enum sp_return sp_set_config_stopbits(struct sp_port_config *config, int stopbits);
VSERIAL_API enum sp_return sp_set_config_parity(struct sp_port_config *config, enum sp_parity parity);
VSERIAL_API enum sp_return sp_set_config_flowcontrol(struct sp_port_config *config, enum sp_flowcontrol flowcontrol);
VSERIAL_API enum sp_return sp_set_config_dtr(struct sp_port_config *config, enum sp_dtr dtr);

VSERIAL_API enum sp_return sp_flush(struct sp_port *port, enum sp_buffer buffers);
VSERIAL_API enum sp_return sp_end_break(struct sp_port *port);
VSERIAL_API enum sp_return sp_drain(struct sp_port *port);
// Read and write results are byte counts when not negative.
VSERIAL_API enum sp_return sp_nonblocking_write(struct sp_port *port, const void *buf, size_t count);
VSERIAL_API enum sp_return sp_nonblocking_read(struct sp_port *port, void *buf, size_t count);
VSERIAL_API enum sp_return sp_input_waiting(struct sp_port *port);

VSERIAL_API enum sp_return sp_new_event_set(struct sp_event_set **result_ptr);
VSERIAL_API enum sp_return sp_add_port_events(struct sp_event_set *event_set, const struct sp_port *port,
                                              enum sp_event mask);
// timeout_ms 0 waits without limit.
VSERIAL_API enum sp_return sp_wait(struct sp_event_set *event_set, unsigned int timeout_ms);
VSERIAL_API void sp_free_event_set(struct sp_event_set *event_set);

VSERIAL_API int sp_last_error_code(void);
// A copy on the heap; release it with sp_free_error_message.
VSERIAL_API char *sp_last_error_message(void);
VSERIAL_API void sp_free_error_message(char *message);

#ifdef __cplusplus
}
#endif

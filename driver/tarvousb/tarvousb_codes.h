// The control codes of tarvousb and the records of their buffers, as user
// programs use them. Every code: device type 0x22, any access, function
// 0x800-0x822 and a transfer method.
#pragma once

#include <cstdint>

constexpr uint32_t TarvousbCode(uint32_t function, uint32_t method) {
    return 0x22u * 0x10000u + 0u * 0x4000u + function * 4u + method;
}

constexpr uint32_t IOCTL_TARVOUSB_GET_PIPE_INFO = TarvousbCode(0x800, 0);
constexpr uint32_t IOCTL_TARVOUSB_GET_DEVICE_DESCRIPTOR = TarvousbCode(0x801, 0);
constexpr uint32_t IOCTL_TARVOUSB_GET_CONFIGURATION_DESCRIPTOR = TarvousbCode(0x802, 0);
constexpr uint32_t IOCTL_TARVOUSB_VENDOR_REQUEST = TarvousbCode(0x805, 0);
constexpr uint32_t IOCTL_TARVOUSB_NO_OPERATION = TarvousbCode(0x806, 0);
constexpr uint32_t IOCTL_TARVOUSB_LOAD_RAM_IMAGE = TarvousbCode(0x807, 0);
constexpr uint32_t IOCTL_TARVOUSB_RESET_PORT = TarvousbCode(0x80C, 1);
constexpr uint32_t IOCTL_TARVOUSB_RESET_PIPE = TarvousbCode(0x80D, 1);
constexpr uint32_t IOCTL_TARVOUSB_ABORT_PIPE = TarvousbCode(0x80F, 1);
constexpr uint32_t IOCTL_TARVOUSB_SELECT_INTERFACE = TarvousbCode(0x810, 0);
constexpr uint32_t IOCTL_TARVOUSB_GET_STRING_DESCRIPTOR = TarvousbCode(0x811, 0);
constexpr uint32_t IOCTL_TARVOUSB_BULK_READ = TarvousbCode(0x813, 2);
constexpr uint32_t IOCTL_TARVOUSB_BULK_WRITE = TarvousbCode(0x814, 1);
constexpr uint32_t IOCTL_TARVOUSB_GET_FRAME_NUMBER = TarvousbCode(0x815, 0);
constexpr uint32_t IOCTL_TARVOUSB_CONTROL_REQUEST = TarvousbCode(0x816, 1);
constexpr uint32_t IOCTL_TARVOUSB_GET_LAST_USBD_STATUS = TarvousbCode(0x817, 0);
constexpr uint32_t IOCTL_TARVOUSB_CLEAR_HALT = TarvousbCode(0x818, 0);
constexpr uint32_t IOCTL_TARVOUSB_WRITE_RAM = TarvousbCode(0x81B, 1);
constexpr uint32_t IOCTL_TARVOUSB_GET_VERSION = TarvousbCode(0x81D, 0);
constexpr uint32_t IOCTL_TARVOUSB_COMMAND_TRANSACTION = TarvousbCode(0x821, 1);
constexpr uint32_t IOCTL_TARVOUSB_GET_REMOVAL_STATE = TarvousbCode(0x822, 1);

static_assert(IOCTL_TARVOUSB_GET_PIPE_INFO == 0x222000);
static_assert(IOCTL_TARVOUSB_RESET_PORT == 0x222031);
static_assert(IOCTL_TARVOUSB_BULK_READ == 0x22204E);
static_assert(IOCTL_TARVOUSB_GET_REMOVAL_STATE == 0x222089);

// Record sizes.
constexpr uint32_t TARVOUSB_PIPE_INDEX_SIZE = 4;
constexpr uint32_t TARVOUSB_ENDPOINT_WORD_SIZE = 4;
constexpr uint32_t TARVOUSB_INTERFACE_CHOICE_SIZE = 2;
constexpr uint32_t TARVOUSB_STRING_REQUEST_SIZE = 4;
constexpr uint32_t TARVOUSB_DRIVER_VERSION_SIZE = 6;
constexpr uint32_t TARVOUSB_VENDOR_REQUEST_SIZE = 10;
constexpr uint32_t TARVOUSB_CONTROL_REQUEST_SIZE = 10;
constexpr uint32_t TARVOUSB_COMMAND_SIZE = 8;

// The deliverable's version resource.
constexpr const char* kTarvousbFileVersion = "1.23.0.0";
constexpr const char* kTarvousbFileVersionText = "1.23.0000";
constexpr const char* kTarvousbProductVersionText = "1.23";
constexpr const char* kTarvousbDescription = "tarvousb";
constexpr const char* kTarvousbFileName = "tarvousb.sys";

# A Modbus TCP server on 127.0.0.1 for the probe's tests: pymodbus with known values,
# printing "write" each time a value is set (the test counts them). Argument: the port.
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer


class CountingBlock(ModbusSequentialDataBlock):
    def setValues(self, address, values):
        print("write", address, flush=True)
        super().setValues(address, values)


def main():
    port = int(sys.argv[1])
    coils = CountingBlock(0, [i % 3 == 0 for i in range(1000)])
    inputs = CountingBlock(0, [i % 2 == 1 for i in range(1000)])
    holding = CountingBlock(0, [0x3000 + i for i in range(1000)])
    input_registers = CountingBlock(0, [0x4000 + i for i in range(1000)])
    slave = ModbusSlaveContext(di=inputs, co=coils, hr=holding, ir=input_registers, zero_mode=True)
    context = ModbusServerContext(slaves=slave, single=True)
    StartTcpServer(context=context, address=("127.0.0.1", port))


main()

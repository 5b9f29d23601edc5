\ x - y <= 1 lets x and y grow together without end.
max obj: x + y
st
c1: x - y <= 1
end

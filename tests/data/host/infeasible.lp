\ x + y >= 5 cannot hold with x <= 2 and y <= 2.
max obj: x + y
st
c1: x + y >= 5
bounds
x <= 2
y <= 2
end

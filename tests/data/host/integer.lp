\ With x and y integer the optimum is 2; relaxed it is 2.5.
max obj: x + y
st
c1: 2 x + 2 y <= 5
general
x y
end
